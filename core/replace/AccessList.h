#pragma once
// The access ACL (POSIX.1e, through libacl) that the new file takes from the
// original, and the permission bits it falls back to where it cannot.

#include <sys/acl.h>
#include <sys/types.h>

#include "core/FileSystemCalls.h"

namespace quenmire {

// An ACL that frees itself.
class AccessList {
 public:
  AccessList() = default;
  explicit AccessList(acl_t Acl) : Acl_(Acl) {}
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;
  ~AccessList();

  acl_t Get() const { return Acl_; }
  // Takes Acl, freeing the one held.
  void Reset(acl_t Acl);
  explicit operator bool() const { return Acl_ != nullptr; }

  // The permission bits (0777) the ACL stands for: the owner's entry, the
  // mask (or the group's entry where there is no mask), the others' entry.
  mode_t ModeBits() const;
  // The bits the owning group really has: its entry limited by the mask.
  mode_t OwningGroupBits() const;
  // The others' bits (07).
  mode_t OtherBits() const;
  // True when the ACL has entries beyond owner, group and others.
  bool HasNamedEntries() const;
  // For a result whose group is not the original's: the owning group's
  // entry and the others' entry both become the bits that both had (the
  // group's as the mask let them through), so that neither the members of
  // the new group nor those of the original's, now among the others, gain
  // anything. Returns 0 or the errno.
  int NarrowGroupAndOthers();

 private:
  acl_t Acl_ = nullptr;
};

// The errors by which acl_get_fd and acl_set_fd say that the file system
// keeps no ACLs (or refuses this one).
bool NoAccessLists(int Error);

// Reads the access ACL of an open file into Acl: a file without an ACL of
// its own gives the plain ACL of its mode. Returns 0 with Acl empty where
// the file system keeps no ACLs, else 0 or the errno. FolderFd, the file's
// folder, tells a mount that answers the call with EIO or EINVAL for lack
// of ACLs (the folder's ACL read then says "not supported") from a file
// whose ACL cannot be read.
int ReadAccessList(int Fd, const FileSystemCalls& Calls, AccessList& Acl, int FolderFd = -1);

}  // namespace quenmire
