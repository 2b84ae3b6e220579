#include "platform/system/thread_worker.h"
#include "platform/window/backend.h"
#include "platform/window/worker.h"

namespace platform {
namespace {

WindowSystem* installed = nullptr;

}  // namespace

void installWindowSystem(WindowSystem* system) { installed = system; }
WindowSystem* windowSystem() { return installed; }

std::unique_ptr<Worker> WindowSystem::startWorker(std::function<void()> task) {
  return std::make_unique<ThreadWorker>(std::move(task));
}

int WindowSystem::popupMenu(const std::vector<MenuItem>&) { return 0; }

std::unique_ptr<Worker> startWorker(std::function<void()> task) { return installed->startWorker(std::move(task)); }

void postToWindowThread(std::function<void()> task) { installed->post(std::move(task)); }

}  // namespace platform
