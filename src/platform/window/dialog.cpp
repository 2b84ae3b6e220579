#include "platform/window/dialog.h"

namespace platform {

Icon LoadIcon(int resourceId) { return Icon{resourceId}; }

void DDX_Control(DataExchange& exchange, int controlId, Control& member) {
  exchange.dialog().bindMember(controlId, member);
}

Dialog::Dialog(int templateId, Dialog* parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() { unbindAll(); }

int Dialog::DoModal() {
  WindowSystem* system = windowSystem();
  const DialogTemplate* dialogTemplate = system ? system->resources().dialog(templateId_) : nullptr;
  if (!dialogTemplate || peer_) return -1;
  peer_ = system->createDialog(*dialogTemplate, *this, parent_ ? parent_->peer() : nullptr);
  if (!peer_) return -1;
  const int result = peer_->runModal();
  unbindAll();
  peer_.reset();
  return result;
}

void Dialog::EndDialog(int result) {
  if (peer_) peer_->end(result);
}

void Dialog::SetWindowText(const std::u16string& text) {
  if (peer_) peer_->setCaption(text);
}

std::u16string Dialog::GetWindowText() const { return peer_ ? peer_->caption() : std::u16string(); }

void Dialog::SetDlgItemText(int controlId, const std::u16string& text) {
  if (Control* item = GetDlgItem(controlId)) item->SetWindowText(text);
}

Control* Dialog::GetDlgItem(int controlId) {
  if (!peer_) return nullptr;
  auto& item = items_[controlId];
  if (!item) {
    ControlPeer* control = peer_->control(controlId);
    if (!control) return nullptr;
    item = std::make_unique<Control>();
    item->bind(control);
  }
  return item.get();
}

void Dialog::CenterWindow() {
  if (peer_) peer_->centre();
}

void Dialog::SetIcon(Icon icon, bool bigIcon) {
  if (peer_) peer_->setIcon(icon.resourceId, bigIcon ? IconSize::Big : IconSize::Small);
}

void Dialog::SetTimer(std::uintptr_t id, unsigned periodMs, TimerProc callback) {
  if (!peer_ || !callback) return;
  peer_->setTimer(id, periodMs, [this, id, callback] {
    WindowSystem* system = windowSystem();
    callback(this, WM_TIMER, id, system ? system->milliseconds() : 0);
  });
}

void Dialog::KillTimer(std::uintptr_t id) {
  if (peer_) peer_->killTimer(id);
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
  DataExchange exchange(*this);
  DoDataExchange(exchange);
  return true;
}

void Dialog::OnOK() { EndDialog(IDOK); }
void Dialog::OnCancel() { EndDialog(IDCANCEL); }
void Dialog::OnLButtonDown(unsigned, Point) {}
void Dialog::OnLButtonUp(unsigned, Point) {}
void Dialog::OnHScroll(unsigned, unsigned, TrackBar*) {}
void Dialog::OnCommand(int) {}
void Dialog::OnDropFiles(int, const HandedFiles&) {}
void Dialog::OnContextMenu(Point) {}

std::u16string Dialog::OnGetEntryTip(int, int) { return {}; }
void Dialog::OnAccelerator(int) {}
void Dialog::OnCellPressed(int, int) {}
bool Dialog::OnCellUsable(int, int) { return true; }

void Dialog::SetAccelerators(const std::vector<Accelerator>& table) {
  if (peer_) peer_->setAccelerators(table);
}

bool Dialog::initialise() { return OnInitDialog(); }
void Dialog::okRequested() { OnOK(); }
void Dialog::cancelRequested() { OnCancel(); }

void Dialog::buttonClicked(int controlId) {
  if (controlId == IDOK) {
    OnOK();
  } else if (controlId == IDCANCEL) {
    OnCancel();
  } else {
    OnCommand(controlId);
  }
}

void Dialog::mousePressed(unsigned flags, Point client) { OnLButtonDown(flags, client); }
void Dialog::mouseReleased(unsigned flags, Point client) { OnLButtonUp(flags, client); }

void Dialog::horizontalScroll(int controlId, unsigned code, int position) {
  const auto bound = boundMembers_.find(controlId);
  TrackBar* bar = bound == boundMembers_.end() ? nullptr : dynamic_cast<TrackBar*>(bound->second);
  OnHScroll(code, static_cast<unsigned>(position), bar);
}

void Dialog::filesDropped(int controlId, const HandedFiles& files) { OnDropFiles(controlId, files); }

std::u16string Dialog::entryTip(int controlId, int index) { return OnGetEntryTip(controlId, index); }
void Dialog::acceleratorPressed(int command) { OnAccelerator(command); }
void Dialog::cellPressed(int controlId, int command) { OnCellPressed(controlId, command); }
bool Dialog::cellUsable(int controlId, int command) { return OnCellUsable(controlId, command); }
void Dialog::contextMenuRequested(Point client) { OnContextMenu(client); }

void Dialog::bindMember(int controlId, Control& member) {
  if (!peer_) return;
  member.bind(peer_->control(controlId));
  boundMembers_[controlId] = &member;
}

void Dialog::unbindAll() {
  for (auto& [id, member] : boundMembers_) member->bind(nullptr);
  boundMembers_.clear();
  items_.clear();
}

}  // namespace platform
