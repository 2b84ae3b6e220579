#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window/backend.h"

// Dialog events written down as text, in order: "ok", "cancel", "button 5",
// "press 1 10,20", "release 1 10,20", "scroll 7 5 30", "drop 1032 2" (two files), "tip 1004 3",
// "accelerator 3", "menu 10,20" (the popup menu asked for at a client point), "cell 1039 2"
// (a picture's cell pressed by assistive technology), "usable 1039 2" (its state asked).
class RecordingEvents : public platform::DialogEvents {
 public:
  explicit RecordingEvents(bool focusFirstTabStop = true) : focusFirstTabStop_(focusFirstTabStop) {}

  bool initialise() override {
    log.push_back("initialise");
    return focusFirstTabStop_;
  }
  void okRequested() override { log.push_back("ok"); }
  void cancelRequested() override { log.push_back("cancel"); }
  void buttonClicked(int controlId) override { log.push_back("button " + std::to_string(controlId)); }
  void mousePressed(unsigned flags, platform::Point client) override { log.push_back(mouse("press", flags, client)); }
  void mouseReleased(unsigned flags, platform::Point client) override {
    log.push_back(mouse("release", flags, client));
  }
  void horizontalScroll(int controlId, unsigned code, int position) override {
    log.push_back("scroll " + std::to_string(controlId) + " " + std::to_string(code) + " " + std::to_string(position));
  }
  void filesDropped(int controlId, const platform::HandedFiles& files) override {
    log.push_back("drop " + std::to_string(controlId) + " " + std::to_string(files.paths.size()));
  }
  std::u16string entryTip(int controlId, int index) override {
    log.push_back("tip " + std::to_string(controlId) + " " + std::to_string(index));
    const auto tip = tips.find(index);
    return tip == tips.end() ? std::u16string() : tip->second;
  }
  void acceleratorPressed(int command) override { log.push_back("accelerator " + std::to_string(command)); }
  void cellPressed(int controlId, int command) override {
    log.push_back("cell " + std::to_string(controlId) + " " + std::to_string(command));
  }
  bool cellUsable(int controlId, int command) override {
    log.push_back("usable " + std::to_string(controlId) + " " + std::to_string(command));
    return !unusableCells.contains(command);
  }
  void contextMenuRequested(platform::Point client) override {
    log.push_back("menu " + std::to_string(client.x) + "," + std::to_string(client.y));
  }

  std::vector<std::string> log;
  std::map<int, std::u16string> tips;  // the list entries' tooltips, by index; none for the others
  std::set<int> unusableCells;         // the commands of the cells that can do nothing now

 private:
  static std::string mouse(const char* what, unsigned flags, platform::Point client) {
    return std::string(what) + " " + std::to_string(flags) + " " + std::to_string(client.x) + "," +
           std::to_string(client.y);
  }

  bool focusFirstTabStop_;
};
