#include "device/modulelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The virtual HID bus answers for its own paths, which are not device nodes:
// 0 when the module is free, 1 when another program holds it. Weak, so that
// a program linked with the real hidapi does without it.
extern "C" int zorvek_virtual_lock_path(const char* path) __attribute__((weak));
// 1 when the user may not open the virtual module at path.
extern "C" int zorvek_virtual_access_denied(const char* path) __attribute__((weak));

namespace ModuleLock {
Outcome Take(const QByteArray& path, int* fd)
{
    *fd = -1;
    const int node = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (node < 0) {
        if (zorvek_virtual_lock_path)
            return zorvek_virtual_lock_path(path.constData()) == 0 ? Outcome::NoLock
                                                                   : Outcome::HeldByOther;
        return Outcome::NoLock;
    }
    if (::flock(node, LOCK_EX | LOCK_NB) == 0) {
        *fd = node;
        return Outcome::Locked;
    }
    const bool heldByOther = errno == EWOULDBLOCK;
    ::close(node);
    return heldByOther ? Outcome::HeldByOther : Outcome::NoLock;
}

void Release(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool IsPermissionDenied(const QByteArray& path)
{
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return false;
    if (errno == EACCES)
        return true;
    // Not a node: a virtual module answers for itself.
    return zorvek_virtual_access_denied && zorvek_virtual_access_denied(path.constData()) != 0;
}
} // namespace ModuleLock
