#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/controls.h"
#include "platform/window/geometry.h"

namespace platform {

class Dialog;

inline constexpr unsigned WM_TIMER = 0x0113;

// The platform's timer-callback form: window, message, timer id, time in milliseconds.
using TimerProc = void (*)(Dialog* window, unsigned message, std::uintptr_t id, std::uint32_t time);

struct Icon {
  int resourceId = 0;
};

Icon LoadIcon(int resourceId);

// Handed to DoDataExchange; DDX_Control binds a member to a control of the open dialog.
class DataExchange {
 public:
  explicit DataExchange(Dialog& dialog) : dialog_(dialog) {}
  Dialog& dialog() const { return dialog_; }

 private:
  Dialog& dialog_;
};

void DDX_Control(DataExchange& exchange, int controlId, Control& member);

// A modal dialog built from a template of the resource table. Derived classes
// override the handlers they need; the defaults do what the framework's do.
class Dialog : private DialogEvents {
 public:
  Dialog(int templateId, Dialog* parent);
  ~Dialog() override;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int DoModal();  // -1 when the dialog cannot be created
  void EndDialog(int result);

  void SetWindowText(const std::u16string& text);
  std::u16string GetWindowText() const;
  void SetDlgItemText(int controlId, const std::u16string& text);
  Control* GetDlgItem(int controlId);  // nullptr unless open with such a control
  void CenterWindow();
  void SetIcon(Icon icon, bool bigIcon);
  void SetTimer(std::uintptr_t id, unsigned periodMs, TimerProc callback);
  void KillTimer(std::uintptr_t id);
  // The window's keys: each runs OnAccelerator with its command while the window is active.
  void SetAccelerators(const std::vector<Accelerator>& table);

  bool isOpen() const { return peer_ != nullptr; }
  DialogPeer* peer() const { return peer_.get(); }
  int templateId() const { return templateId_; }

 protected:
  virtual void DoDataExchange(DataExchange& exchange);
  virtual bool OnInitDialog();  // runs DoDataExchange; true: focus to the first tab stop
  virtual void OnOK();          // EndDialog(IDOK)
  virtual void OnCancel();      // EndDialog(IDCANCEL)
  virtual void OnLButtonDown(unsigned flags, Point point);
  virtual void OnLButtonUp(unsigned flags, Point point);
  virtual void OnHScroll(unsigned code, unsigned position, TrackBar* bar);
  virtual void OnCommand(int controlId);                              // a push button other than OK and Cancel
  virtual void OnDropFiles(int controlId, const HandedFiles& files);  // on a control that accepts them
  virtual std::u16string OnGetEntryTip(int controlId, int index);     // a list entry's tooltip; empty: none
  virtual void OnAccelerator(int command);
  virtual void OnCellPressed(int controlId, int command);  // nothing by default
  virtual bool OnCellUsable(int controlId, int command);   // true by default
  virtual void OnContextMenu(Point client);                // nothing by default

 private:
  friend void DDX_Control(DataExchange&, int, Control&);

  bool initialise() override;
  void okRequested() override;
  void cancelRequested() override;
  void buttonClicked(int controlId) override;
  void mousePressed(unsigned flags, Point client) override;
  void mouseReleased(unsigned flags, Point client) override;
  void horizontalScroll(int controlId, unsigned code, int position) override;
  void filesDropped(int controlId, const HandedFiles& files) override;
  std::u16string entryTip(int controlId, int index) override;
  void acceleratorPressed(int command) override;
  void cellPressed(int controlId, int command) override;
  bool cellUsable(int controlId, int command) override;
  void contextMenuRequested(Point client) override;

  void bindMember(int controlId, Control& member);
  void unbindAll();

  int templateId_;
  Dialog* parent_;
  std::unique_ptr<DialogPeer> peer_;
  std::map<int, Control*> boundMembers_;
  std::map<int, std::unique_ptr<Control>> items_;
};

}  // namespace platform
