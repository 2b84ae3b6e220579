// One empty QWidget in a window of the player's size, to set the player's peak
// memory beside what Qt Widgets alone takes. Runs until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare Qt window");
  window.resize(240, 264);
  window.show();
  return QApplication::exec();
}
