#pragma once

#include <QString>
#include <optional>
#include <string>

#include "settings/kept_state.h"

namespace desktop {

// The list and settings kept in the user's folders: the settings in
// $XDG_CONFIG_HOME/loomtune/loomtune.ini (a QSettings INI file), the play list
// in $XDG_DATA_HOME/loomtune/kept.mpl. Both are replaced whole on every save,
// never written in place.
class KeptStateFiles : public KeptStateStore {
 public:
  // ignoreKept: this run starts afresh, whatever is kept (--no-restore); what
  // the user keeps from now on is saved as usual.
  explicit KeptStateFiles(bool ignoreKept);

  std::optional<KeptSettings> readSettings() override;
  bool writeSettings(const KeptSettings& settings) override;
  std::u16string listPath() override;
  void forget() override;
  void tell(const std::u16string& text) override;

  QString settingsFile() const { return settingsFile_; }
  QString listFile() const { return listFile_; }

 private:
  bool ignoreKept_;
  QString settingsFile_;
  QString listFile_;
};

}  // namespace desktop
