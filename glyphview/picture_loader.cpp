#include "picture_loader.h"

#include <allegro.h>
#include <fcntl.h>
#include <loadpng.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture_check.h"
#include "viewer.h"

extern char** environ;

namespace {

// Set in a loader's environment to the viewer's process id; nothing else
// sets it, and a picture path on the command line cannot.
const char* const loader_variable = "GLYPHVIEW_LOADER";

// What a loader sends: this header, then for a picture of at most
// MAX_W x MAX_H the red, green and blue bytes of every pixel, row by row.
// Components rather than pixel values: a 32-bit pixel's byte order depends
// on the system driver, and the loader runs under another one than the viewer.
struct Header {
  char magic[4];
  std::int32_t w, h;
};
const char magic[4] = {'G', 'V', 'P', '1'};

bool fits(long long w, long long h) { return w <= MAX_W && h <= MAX_H; }

bool write_all(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= size_t(done);
  }
  return true;
}

// The loader's work; its result is the process's exit status.
int serve(const char* path) {
  // The picture goes out on the pipe that the viewer made our stdout; stdout
  // itself is pointed elsewhere so that no library's printing can mix in.
  int out = dup(1);
  int null = open("/dev/null", O_WRONLY);
  if (out < 0 || null < 0 || dup2(null, 1) < 0) return 1;
  close(null);
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  set_color_depth(32);
  register_png_file_type();
  if (loader_misreads(path)) return 1;
  BITMAP* picture = load_bitmap(path, NULL);
  if (!picture) return 1;
  std::vector<unsigned char> message(sizeof(Header));
  Header header;
  std::memcpy(header.magic, magic, sizeof magic);
  header.w = picture->w;
  header.h = picture->h;
  std::memcpy(message.data(), &header, sizeof header);
  if (fits(picture->w, picture->h)) {
    for (int y = 0; y < picture->h; y++)
      for (int x = 0; x < picture->w; x++) {
        int c = getpixel(picture, x, y);
        message.insert(message.end(), {(unsigned char)getr(c), (unsigned char)getg(c),
                                       (unsigned char)getb(c)});
      }
  }
  return write_all(out, message.data(), message.size()) ? 0 : 1;
}

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// A pipe whose ends are both above the standard descriptors, so that moving
// one of them onto a loader's stdout is a real move; both close on exec.
bool make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; i++) {
    if (fds[i] > 2) continue;
    int moved = fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
    close(fds[i]);
    fds[i] = moved;
  }
  if (fds[0] >= 0 && fds[1] >= 0) return true;
  for (int i = 0; i < 2; i++)
    if (fds[i] >= 0) close(fds[i]);
  return false;
}

// Starts this executable again as a loader of `path`, writing to `out`:
// nothing else inherited but /dev/null on stdin and stderr, no display in
// its environment, every signal at its default. -1 when it cannot start.
pid_t start_loader(const char* path, int out) {
  std::string marker = std::string(loader_variable) + "=" + std::to_string(getpid());
  std::vector<char*> env;
  for (char** v = environ; *v; v++) {
    if (std::strncmp(*v, "DISPLAY=", 8) == 0) continue;
    if (std::strncmp(*v, loader_variable, std::strlen(loader_variable)) == 0) continue;
    env.push_back(*v);
  }
  env.push_back(marker.data());
  env.push_back(nullptr);
  std::string program = "/proc/self/exe";
  char* argv[] = {program.data(), const_cast<char*>(path), nullptr};

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out, 1);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn creates the process without copying this one's address
  // space: safe while Allegro's threads run, where fork would not be.
  if (posix_spawn(&pid, program.c_str(), &files, &attr, argv, env.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

long resident_bytes(pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%d/statm", int(pid));
  FILE* f = std::fopen(name, "r");
  if (!f) return 0;
  long size = 0, resident = 0;
  int got = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return got == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// Reads what the loader `pid` sends on `in` until it has ended, within the
// limits. True when it sent at most one whole message and then exited with
// status 0. On every path the loader is gone and reaped when this returns.
bool receive(pid_t pid, int in, const LoadLimits& limits, std::vector<unsigned char>* data) {
  const size_t most = sizeof(Header) + 3 * size_t(MAX_W) * MAX_H;
  const long long deadline = now_ms() + limits.milliseconds;
  bool eof = false, exited = false, fine = true;
  int status = 0;
  while (fine && !(eof && exited)) {
    if (!exited) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) exited = true;
      if (r < 0 && errno != EINTR) break;
    }
    long long left = deadline - now_ms();
    if (left <= 0) break;
    if (!exited && resident_bytes(pid) > limits.resident_bytes) break;
    if (eof) {  // the loader closed its end and is about to exit
      usleep(500);
      continue;
    }
    pollfd p = {in, POLLIN, 0};
    if (poll(&p, 1, left < 5 ? int(left) : 5) <= 0) continue;
    unsigned char chunk[4096];
    ssize_t got = read(in, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      eof = true;
    } else if (data->size() + size_t(got) > most) {
      fine = false;
    } else {
      data->insert(data->end(), chunk, chunk + got);
    }
  }
  if (!exited) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  return fine && eof && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The picture in a loader's message, checked field by field and byte by byte.
Picture decode(const std::vector<unsigned char>& data) {
  Picture picture;
  Header header;
  if (data.size() < sizeof header) return picture;
  std::memcpy(&header, data.data(), sizeof header);
  if (std::memcmp(header.magic, magic, sizeof magic) != 0 || header.w < 0 || header.h < 0)
    return picture;
  size_t pixels = fits(header.w, header.h) ? size_t(header.w) * size_t(header.h) : 0;
  if (data.size() != sizeof header + 3 * pixels) return picture;
  picture.loaded = true;
  picture.w = header.w;
  picture.h = header.h;
  picture.rgb.assign(data.begin() + sizeof header, data.end());
  return picture;
}

}  // namespace

Picture load_picture(const char* path, const LoadLimits& limits) {
  int fds[2];
  if (!make_pipe(fds)) return Picture();
  pid_t pid = start_loader(path, fds[1]);
  close(fds[1]);
  std::vector<unsigned char> data;
  bool received = pid > 0 && receive(pid, fds[0], limits, &data);
  close(fds[0]);
  return received ? decode(data) : Picture();
}

void serve_as_loader_if_asked(int argc, char** argv) {
  const char* viewer = std::getenv(loader_variable);
  if (!viewer) return;
  // A loader never outlives the viewer: it dies with it, and ends at once if
  // the viewer was already gone before that was arranged.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 2 || getppid() != (pid_t)std::atol(viewer)) _exit(1);
  // _exit: the process ends as soon as the picture is sent, without running
  // the exit handlers of a library whose loader may have left it damaged.
  _exit(serve(argv[1]));
}
