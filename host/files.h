// Files for the host and plughost: paths are UTF-8 (Linux or Windows form)
// and are opened through the wide Windows functions, so any name works; an
// output file is all or nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ref {

// "Z:\\..." form of a Linux path, for LoadLibrary under Wine; Windows paths
// pass through unchanged.
std::string WindowsPath(const std::string& path);
// The path as the wide Windows functions take it: a Linux path gets its "Z:"
// drive (WindowsPath), then UTF-8 becomes UTF-16.
std::wstring WidePath(const std::string& path);
// The last part of a path in either form: "gyre.dll" of "/x/plugins/gyre.dll".
std::string FileName(const std::string& path);
std::string Utf8FromWide(const std::wstring& text);
// UTF-8 as UTF-16; bytes that are not UTF-8 are taken as the ANSI code page
// would take them.
std::wstring WideFromUtf8(const std::string& text);
// One argument of a command line, quoted so that the C runtime's reader of
// the started program gives it back as it is (a path with blanks, quotes or
// backslashes).
std::wstring CommandLineArgument(const std::wstring& arg);
// "file not found (Windows error 2)": the system's text for an error code.
std::string WindowsReason(unsigned long error);

// What went wrong with a file, as the caller reports it.
enum class FileProblem { None, BadInput, NoMemory, NoDisk };
struct FileError {
  FileProblem problem = FileProblem::None;
  std::string message;  // one line naming the file and why
  // Records the problem; false, for `return error->Set(...)`.
  bool Set(FileProblem p, const std::string& text) {
    problem = p;
    message = text;
    return false;
  }
};

// The whole of a regular file, in one allocation of its size. A file longer
// than maxBytes, a device or a folder is refused before anything is read.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                   FileError* error);
// The same, for a text: a program, a page's descriptions.
bool ReadWholeText(const std::string& path, uint64_t maxBytes, std::string* text, FileError* error);

// An output file written to a temporary file in its folder and renamed over
// the path by Commit, once every write and the final flush succeeded. Until
// then, and whenever anything fails, the path keeps what it had; the
// temporary file goes when the writer does.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // totalBytes is what the caller means to write, for the message when the
  // disk cannot take it.
  bool Open(const std::string& path, uint64_t totalBytes, FileError* error);
  bool Write(const void* bytes, size_t count, FileError* error);
  bool Commit(FileError* error);

 private:
  bool Flush(FileError* error);
  bool DiskFailure(FileError* error, unsigned long windowsError);
  void Discard();

  std::string path_;
  std::wstring target_, temporary_;
  void* handle_ = nullptr;  // HANDLE of the temporary file while open
  uint64_t totalBytes_ = 0;
  std::vector<uint8_t> buffer_;  // small writes gather here
};

}  // namespace ref
