#include "core/replace/AccessList.h"

#include <acl/libacl.h>

#include <cerrno>

namespace quenmire {

namespace {

// The rwx bits (0 to 7) of an entry's permission set.
mode_t EntryBits(acl_entry_t Entry) {
  acl_permset_t Permissions = nullptr;
  if (acl_get_permset(Entry, &Permissions) != 0) return 0;
  mode_t Bits = 0;
  if (acl_get_perm(Permissions, ACL_READ) == 1) Bits |= 4;
  if (acl_get_perm(Permissions, ACL_WRITE) == 1) Bits |= 2;
  if (acl_get_perm(Permissions, ACL_EXECUTE) == 1) Bits |= 1;
  return Bits;
}

// The bits of the entry with Tag, or Missing when there is none.
mode_t TagBits(acl_t Acl, acl_tag_t Tag, mode_t Missing) {
  acl_entry_t Entry = nullptr;
  for (int Which = ACL_FIRST_ENTRY; acl_get_entry(Acl, Which, &Entry) == 1;
       Which = ACL_NEXT_ENTRY) {
    acl_tag_t Found = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(Entry, &Found) == 0 && Found == Tag) return EntryBits(Entry);
  }
  return Missing;
}

}  // namespace

AccessList::~AccessList() {
  if (Acl_ != nullptr) acl_free(Acl_);
}

void AccessList::Reset(acl_t Acl) {
  if (Acl_ != nullptr) acl_free(Acl_);
  Acl_ = Acl;
}

mode_t AccessList::ModeBits() const {
  const mode_t Group = TagBits(Acl_, ACL_MASK, TagBits(Acl_, ACL_GROUP_OBJ, 0));
  return TagBits(Acl_, ACL_USER_OBJ, 0) << 6 | Group << 3 | TagBits(Acl_, ACL_OTHER, 0);
}

mode_t AccessList::OwningGroupBits() const {
  return (TagBits(Acl_, ACL_GROUP_OBJ, 0) & TagBits(Acl_, ACL_MASK, 7)) << 3;
}

mode_t AccessList::OtherBits() const {
  return TagBits(Acl_, ACL_OTHER, 0);
}

bool AccessList::HasNamedEntries() const {
  acl_entry_t Entry = nullptr;
  for (int Which = ACL_FIRST_ENTRY; acl_get_entry(Acl_, Which, &Entry) == 1;
       Which = ACL_NEXT_ENTRY) {
    acl_tag_t Tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(Entry, &Tag) != 0) return true;  // unknown: assume the worst
    if (Tag != ACL_USER_OBJ && Tag != ACL_GROUP_OBJ && Tag != ACL_OTHER) return true;
  }
  return false;
}

int AccessList::NarrowGroupAndOthers() {
  const mode_t Both = OwningGroupBits() >> 3 & OtherBits();
  int Narrowed = 0;
  acl_entry_t Entry = nullptr;
  for (int Which = ACL_FIRST_ENTRY; acl_get_entry(Acl_, Which, &Entry) == 1;
       Which = ACL_NEXT_ENTRY) {
    acl_tag_t Tag = ACL_UNDEFINED_TAG;
    if (acl_get_tag_type(Entry, &Tag) != 0) return errno;
    if (Tag != ACL_GROUP_OBJ && Tag != ACL_OTHER) continue;
    acl_permset_t Permissions = nullptr;
    if (acl_get_permset(Entry, &Permissions) != 0 || acl_clear_perms(Permissions) != 0) {
      return errno;
    }
    if ((Both & 4) != 0 && acl_add_perm(Permissions, ACL_READ) != 0) return errno;
    if ((Both & 2) != 0 && acl_add_perm(Permissions, ACL_WRITE) != 0) return errno;
    if ((Both & 1) != 0 && acl_add_perm(Permissions, ACL_EXECUTE) != 0) return errno;
    if (acl_set_permset(Entry, Permissions) != 0) return errno;
    ++Narrowed;
  }
  return Narrowed == 2 ? 0 : EINVAL;
}

bool NoAccessLists(int Error) {
  return Error == ENOTSUP || Error == EOPNOTSUPP || Error == ENOSYS || Error == EPERM ||
         Error == EACCES;
}

namespace {

bool AclsUnsupported(int Error) {
  return Error == ENOTSUP || Error == EOPNOTSUPP || Error == ENOSYS;
}

}  // namespace

int ReadAccessList(int Fd, const FileSystemCalls& Calls, AccessList& Acl, int FolderFd) {
  const acl_t Read = Calls.AclGetFd(Fd);
  if (Read != nullptr) {
    Acl.Reset(Read);
    return 0;
  }
  const int Error = errno;
  if (AclsUnsupported(Error)) return 0;
  // Some FUSE mounts (rclone) answer every extended attribute call on a file
  // with EIO, and on a folder with ENOTSUP. The folder's answer tells such a
  // mount from a real failure: where the folder's ACL can be read, or fails
  // the same way, the error is the file's.
  if (FolderFd >= 0 && (Error == EIO || Error == EINVAL)) {
    AccessList FolderAcl(Calls.AclGetFd(FolderFd));
    if (!FolderAcl && AclsUnsupported(errno)) return 0;
  }
  return Error;
}

}  // namespace quenmire
