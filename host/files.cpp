/*
 * Turns UTF-8 paths and text into what the wide Windows functions take, puts their error codes
 * into words, reads whole files into memory and writes output files that replace the target in one
 * step. Failing readers and writers fill a FileError, whose Set returns false, so the failure can
 * be returned at once. For output, Open must come first: it creates a temporary file, Write
 * gathers bytes that Flush hands to Windows, and Commit flushes, closes and renames. An output
 * that fails or is abandoned goes through Discard, which closes and deletes the temporary file.
 */
#include "host/files.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <new>
#include <stdexcept>

namespace ref {
namespace {

// Reads and writes go in pieces no larger than this: one call per piece.
const DWORD kPiece = 16u << 20;
// Write flushes as soon as the buffer holds exactly this much, so the space Open reserves is
// enough.
const size_t kBufferBytes = 256u << 10;

HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

// Only a leading '/' marks a Linux path: "/home/a/x.dll" becomes "Z:\home\a\x.dll". "C:/a/b", a
// relative path and an empty one come back as they are, forward slashes included.
std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::wstring WidePath(const std::string& path) { return WideFromUtf8(WindowsPath(path)); }

std::wstring WideFromUtf8(const std::string& text) {
  // MultiByteToWideChar answers a length of 0 with an error, so an empty text has to leave before
  // the call.
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) {
    // Not UTF-8: take the bytes as the ANSI code page would.
    std::wstring out;
    // Each byte becomes the UTF-16 unit of the same number, 0xE9 giving U+00E9. The unsigned type
    // keeps it from being sign-extended to 0xFFE9.
    for (unsigned char c : text) out += static_cast<wchar_t>(c);
    return out;
  }
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::wstring CommandLineArgument(const std::wstring& arg) {
  // An empty argument is quoted too; without quotes it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (size_t i = 0;; ++i) {
    size_t slashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++slashes;
    if (i == arg.size()) {
      // The closing quote follows directly, so these are doubled; an odd run would escape that
      // quote and the argument would run on into the next.
      out.append(slashes * 2, L'\\');
      break;
    }
    // Two backslashes before a quote become five and the quote: two pairs, and one that escapes
    // it. Before another character the run is copied unchanged.
    out.append(arg[i] == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    out += arg[i];
  }
  return out + L"\"";
}

std::string FileName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n,
                      nullptr, nullptr);
  return out;
}

std::string WindowsReason(unsigned long error) {
  std::string code = "Windows error " + std::to_string(error);
  // The system's texts for these read badly in a line about a file.
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return "no such file (" + code + ")";
    case ERROR_PATH_NOT_FOUND: return "no such folder (" + code + ")";
    case ERROR_MOD_NOT_FOUND: return "no such file, or a DLL it needs is missing (" + code + ")";
    case ERROR_BAD_EXE_FORMAT: return "not a 32-bit Windows DLL (" + code + ")";
    default: break;
  }
  wchar_t* text = nullptr;
  // Windows allocates the text and stores its address through the cast pointer, so it goes back
  // with LocalFree. IGNORE_INSERTS leaves "%1" standing, since no arguments are passed to fill it.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // Texts with an insert ("... for %1") end before it.
  size_t insert = reason.find(L" %1");
  if (insert == std::wstring::npos) insert = reason.find(L"%1");
  if (insert != std::wstring::npos) reason.resize(insert);
  // "no access for %1." is "no access for" by now; this leaves "no access".
  if (reason.size() > 4 && reason.compare(reason.size() - 4, 4, L" for") == 0) reason.resize(reason.size() - 4);
  while (!reason.empty() && (iswspace(reason.back()) || reason.back() == L'.')) reason.pop_back();
  std::string out = Utf8FromWide(reason);
  // The text follows a colon, so "Access is denied" starts small. A second capital marks an
  // abbreviation, and "DLL" stays.
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z' && (out.size() < 2 || !isupper(out[1])))
    out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out.empty() ? code : out + " (" + code + ")";
}

// On success bytes holds as much as the file's size at opening; on failure it is empty and error
// is set.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                   FileError* error) {
  bytes->clear();
  HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return error->Set(FileProblem::BadInput, "cannot open " + path + ": " + WindowsReason(GetLastError()));
  // Declared after the handle check, so each return from here on closes a valid handle.
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer{file};
  BY_HANDLE_FILE_INFORMATION info = {};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return error->Set(FileProblem::BadInput, path + " is not a regular file");
  // The high half must be widened before the shift: high 1 and low 5 give 4294967301.
  uint64_t size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  if (size > maxBytes)
    return error->Set(FileProblem::BadInput, path + " is " + std::to_string(size) +
                                                 " bytes, more than the host reads from such a file (at most " +
                                                 std::to_string(maxBytes) + ")");
  try {
    bytes->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return error->Set(FileProblem::NoMemory,
                      "not enough memory to read " + path + " (" + std::to_string(size) + " bytes)");
  } catch (const std::length_error&) {
    return error->Set(FileProblem::NoMemory,
                      "not enough memory to read " + path + " (" + std::to_string(size) + " bytes)");
  }
  size_t done = 0;
  while (done < bytes->size()) {
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, kPiece));
    DWORD got = 0;
    if (!::ReadFile(file, bytes->data() + done, want, &got, nullptr)) {
      unsigned long why = GetLastError();
      bytes->clear();
      return error->Set(FileProblem::BadInput, "cannot read " + path + ": " + WindowsReason(why));
    }
    // A successful read of 0 bytes means the end of the file; without this test the loop would not
    // end.
    if (got == 0) {
      bytes->clear();
      return error->Set(FileProblem::BadInput, path + " became shorter while it was read");
    }
    done += got;
  }
  return true;
}

bool ReadWholeText(const std::string& path, uint64_t maxBytes, std::string* text, FileError* error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, maxBytes, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// ---------------------------------------------------------------------------
// OutputFile

OutputFile::~OutputFile() { Discard(); }

// Works in any state and can be repeated. The handle closes first, because the file is opened
// without sharing and cannot be deleted while open. After a successful Commit both members are
// empty, so the destructor leaves the finished file alone.
void OutputFile::Discard() {
  if (handle_ != nullptr) CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Open(const std::string& path, uint64_t totalBytes, FileError* error) {
  Discard();
  path_ = path;
  target_ = WidePath(path);
  totalBytes_ = totalBytes;
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  // Next to the output, so the rename stays on one file system; a name no
  // other run picks at the same time.
  static unsigned counter = 0;
  // A taken name leads to the next number: in process 1234, out.png.1234-1.tmp is followed by
  // out.png.1234-2.tmp. Another error ends the search, as a new name would not cure it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = target_ + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++counter) + L".tmp";
    // CREATE_NEW makes the test for an existing file and the creation one step, so a file of
    // another run is not overwritten.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      temporary_ = name;
      return true;
    }
    DWORD why = GetLastError();
    if (why != ERROR_FILE_EXISTS && why != ERROR_ALREADY_EXISTS)
      return error->Set(FileProblem::BadInput,
                        "cannot write " + path + ": " + WindowsReason(why));
  }
  return error->Set(FileProblem::BadInput, "cannot write " + path + ": no free temporary name");
}

// The error code comes in as a value because Discard makes Windows calls that can change
// GetLastError.
bool OutputFile::DiskFailure(FileError* error, unsigned long windowsError) {
  Discard();
  return error->Set(FileProblem::NoDisk, "not enough disk to write " + path_ + " (" +
                                             std::to_string(totalBytes_) +
                                             " bytes): " + WindowsReason(windowsError));
}

bool OutputFile::Flush(FileError* error) {
  size_t done = 0;
  while (done < buffer_.size()) {
    DWORD want = static_cast<DWORD>(std::min<size_t>(buffer_.size() - done, kPiece));
    DWORD wrote = 0;
    // A full disk can take part of a write and answer success: the rest is
    // written again, and that one fails.
    if (!::WriteFile(AsHandle(handle_), buffer_.data() + done, want, &wrote, nullptr))
      return DiskFailure(error, GetLastError());
    // Success with nothing written would repeat forever, so it counts as a full disk.
    if (wrote == 0) return DiskFailure(error, ERROR_DISK_FULL);
    done += wrote;
  }
  buffer_.clear();
  return true;
}

bool OutputFile::Write(const void* bytes, size_t count, FileError* error) {
  if (handle_ == nullptr) return error->Set(FileProblem::BadInput, "cannot write " + path_);
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // A full buffer is flushed at once, so there is room here and take is at least 1. Starting
    // empty, 600 KB causes two flushes and leaves 88 KB waiting.
    size_t take = std::min(count, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), p, p + take);
    p += take;
    count -= take;
    if (buffer_.size() == kBufferBytes && !Flush(error)) return false;
  }
  return true;
}

bool OutputFile::Commit(FileError* error) {
  if (handle_ == nullptr) return error->Set(FileProblem::BadInput, "cannot write " + path_);
  if (!Flush(error)) return false;
  // Forces the data to disk before the rename, so that an error shows while the old file is still
  // in place.
  if (!FlushFileBuffers(AsHandle(handle_))) return DiskFailure(error, GetLastError());
  HANDLE file = AsHandle(handle_);
  // Cleared before the result is known, so that Discard does not close the same handle again when
  // CloseHandle fails.
  handle_ = nullptr;
  if (!CloseHandle(file)) return DiskFailure(error, GetLastError());
  if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD why = GetLastError();
    Discard();
    return error->Set(FileProblem::BadInput, "cannot replace " + path_ + ": " + WindowsReason(why));
  }
  // The name is gone with the rename; forgetting it keeps Discard from trying to delete it.
  temporary_.clear();
  return true;
}

}  // namespace ref
