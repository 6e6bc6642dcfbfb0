/*
 * Tests IsOrdinaryFile: it accepts regular files, empty ones included, whose own name does not
 * begin with a dot, and refuses hidden names, folders, symbolic links (even to a regular file),
 * dangling links, FIFOs, sockets, missing paths, a trailing slash, the empty path and a device.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/FileCheck.h"
#include "tests/support/TempFolder.h"

namespace quenmire {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(IsOrdinaryFile, AcceptsOnlyVisibleRegularFiles) {
  TempFolder Folder;
  WriteBytes(Folder / "plain.txt", "x");
  WriteBytes(Folder / "empty", "");
  WriteBytes(Folder / ".hidden", "x");
  ASSERT_EQ(mkdir((Folder / "folder").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((Folder / ".dotted").c_str(), 0755), 0);
  WriteBytes(Folder / ".dotted/inside.txt", "x");
  // The link points at a regular file, so refusing it shows that links are not followed.
  ASSERT_EQ(symlink("plain.txt", (Folder / "link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (Folder / "dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((Folder / "fifo").c_str(), 0644), 0);

  EXPECT_TRUE(IsOrdinaryFile(Folder / "plain.txt"));
  EXPECT_TRUE(IsOrdinaryFile(Folder / "empty"));
  EXPECT_TRUE(IsOrdinaryFile(Folder / ".dotted/inside.txt"));  // only the name counts
  EXPECT_FALSE(IsOrdinaryFile(Folder / ".hidden"));
  EXPECT_FALSE(IsOrdinaryFile(Folder / "folder"));
  EXPECT_FALSE(IsOrdinaryFile(Folder / "link"));
  EXPECT_FALSE(IsOrdinaryFile(Folder / "dangling"));
  EXPECT_FALSE(IsOrdinaryFile(Folder / "fifo"));
  EXPECT_FALSE(IsOrdinaryFile(Folder / "missing"));
  // A trailing slash after a regular file's name must be refused rather than resolved to the file.
  EXPECT_FALSE(IsOrdinaryFile(Folder / "plain.txt/"));
  EXPECT_FALSE(IsOrdinaryFile(""));
  EXPECT_FALSE(IsOrdinaryFile("/dev/null"));
}

TEST(IsOrdinaryFile, RefusesASocket) {
  TempFolder Folder;
  const std::string Path = Folder / "socket";
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating zero; with a longer temporary path the test
  // stops instead of overrunning it.
  ASSERT_LT(Path.size(), sizeof Address.sun_path);
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  const int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(Socket, 0);
  // Binding creates the socket file at Path, which is then checked while the socket is still open.
  ASSERT_EQ(bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  EXPECT_FALSE(IsOrdinaryFile(Path));
  close(Socket);
}

}  // namespace
}  // namespace quenmire
