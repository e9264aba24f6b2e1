#pragma once
// A folder on a small file system of the case's own (a mount namespace of its
// own, as root), which turns read-only and back while a send runs: a memory
// stick whose lock is slid, a network share that turns read-only.

#include <QFile>
#include <QString>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

class FolderTurningReadOnly {
public:
  // False where no mount namespace can be had (the case skips then).
  bool mount(const QString& folder)
  {
    folder_ = QFile::encodeName(folder);
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=1m,mode=0755") == 0;
    return mounted_;
  }
  void unmount()
  {
    if (mounted_) {
      ::umount2(folder_.constData(), MNT_DETACH);
      mounted_ = false;
    }
  }
  void readOnly(bool on) const
  {
    ASSERT_EQ(::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT | (on ? MS_RDONLY : 0), "size=1m,mode=0755"), 0)
        << errno;
  }
  bool mounted() const { return mounted_; }

private:
  QByteArray folder_;
  bool mounted_ = false;
};
