#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/qt/qt_dialog_peer.h"
#include "platform/qt/qt_window_system.h"
#include "recording_events.h"
#include "test_dialog.h"

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qt_test {

using namespace platform;
using namespace test_dialog;

// Records like RecordingEvents and ends the dialog on OK and cancel handling
// and on the OK and Cancel buttons, as the program's default handlers do.
class EndingEvents : public RecordingEvents {
 public:
  using RecordingEvents::RecordingEvents;
  void okRequested() override {
    RecordingEvents::okRequested();
    if (peer) peer->end(IDOK);
  }
  void cancelRequested() override {
    RecordingEvents::cancelRequested();
    if (peer) peer->end(IDCANCEL);
  }
  void buttonClicked(int controlId) override {
    RecordingEvents::buttonClicked(controlId);
    if (peer && (controlId == IDOK || controlId == IDCANCEL)) peer->end(controlId);
  }
  DialogPeer* peer = nullptr;
};

// A Qt window system with the test dialog built but not run.
class QtDialogFixture : public testing::Test {
 protected:
  void open(const DialogTemplate& dialogTemplate) {
    peer = system.createDialog(dialogTemplate, events, nullptr);
    ASSERT_NE(peer, nullptr);
    events.peer = peer.get();
  }
  void SetUp() override { open(mainTemplate()); }

  QDialog& dialog() { return static_cast<QtDialogPeer&>(*peer).dialog(); }
  QWidget* widget(int id) { return QtWindowSystem::controlWidget(dialog(), id); }
  template <typename Widget>
  Widget* widgetAs(int id) {
    return qobject_cast<Widget*>(widget(id));
  }

  // Shows the dialog without a modal loop, for mouse events that go through the window.
  void show() {
    dialog().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
  }

  // Runs the modal loop; act runs inside it once the dialog is shown. A
  // watchdog ends a dialog that act leaves open, so a fault cannot hang the test.
  int runModal(std::function<void()> act) {
    system.onNextShown([this, act](const ShownDialog&) {
      QTimer::singleShot(10000, &dialog(), [this] {
        if (!dialog().isVisible()) return;
        ADD_FAILURE() << "the dialog was left open";
        peer->end(-2);
      });
      act();
    });
    return peer->runModal();
  }

  std::vector<std::string>& log() { return events.log; }

  QtWindowSystem system{resources()};
  EndingEvents events;
  std::unique_ptr<DialogPeer> peer;
};

}  // namespace qt_test
