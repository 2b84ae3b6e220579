// Confines itself as the measuring helper does, then tries one thing that
// the helper never needs, named by its argument:
//   open    opens a file by its path
//   write   writes to descriptor 3, a file opened before the confinement, at its start
//   socket  opens a socket
//   exec    runs /bin/true
//   name    names a mapping of its memory, as glibc 2.41 names its heap's
//   report  reads standard input and writes it to standard output, as the helper may
// Exits 0 when the attempt went through, 1 when it failed without a kill, 2
// when used wrongly, 3 when the confinement could not be set up.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "measure/confinement.h"

namespace {

bool attempt(const std::string& what) {
  if (what == "open") return ::open("/etc/hostname", O_RDONLY) >= 0;
  if (what == "write") return ::pwrite(3, "x", 1, 0) == 1;
  if (what == "socket") return ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0;
  if (what == "name") {
    void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory != MAP_FAILED && ::prctl(PR_SET_VMA, PR_SET_VMA_ANON_NAME, memory, 4096, "name") == 0;
  }
  if (what == "exec") {
    char* const arguments[] = {const_cast<char*>("true"), nullptr};
    ::execv("/bin/true", arguments);
    return false;
  }
  const std::optional<std::vector<char>> bytes = readBounded(STDIN_FILENO, 1 << 20);
  return bytes && writeAll(STDOUT_FILENO, bytes->data(), bytes->size());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  if (!confineToMeasuring({})) return 3;
  return attempt(argv[1]) ? 0 : 1;
}
