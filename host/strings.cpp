// Strings: the string records the plug-ins read, their references, and text
// conversion between the encodings the host knows.
#include <cstring>
#include <memory>

#include "host/host_impl.h"

namespace ref {

// The caller owns the one reference a new record starts with. The text is stored as a length byte,
// the bytes themselves and a closing zero, hence count + 2: "abc" becomes 3, a, b, c, 0.
StringRecord* Host::Impl::NewString(const char* bytes, uint32_t count, uint32_t encoding) {
  // Either allocation, or the set's, may run out of memory: nothing is kept then.
  std::unique_ptr<char[]> storage(new char[count + 2]);
  auto s = std::make_unique<StringRecord>();
  // One byte holds at most 255, so a text of 300 bytes stores 255 here; readers take the true
  // count from length.
  storage[0] = static_cast<char>(count < 255 ? count : 255);
  if (count) std::memcpy(&storage[1], bytes, count);
  storage[count + 1] = 0;
  s->refs = 1;
  s->encoding = encoding;
  s->length = count;
  // The insert is the last step that can throw, so both owners let go only after it.
  strings.insert(s.get());
  s->storage = storage.release();
  return s.release();
}

void Host::Impl::LockString(HostString string) {
  if (string == nullptr) return;
  // The handle is looked up before it is read, because an unknown one need not point to a record.
  if (!IsString(string)) return Error("a reference added to a string the host does not know");
  ++reinterpret_cast<StringRecord*>(string)->refs;
}

void Host::Impl::UnlockString(HostString string) {
  if (string == nullptr) return;
  if (!IsString(string)) return Error("a reference dropped from a string the host does not know");
  auto* s = reinterpret_cast<StringRecord*>(string);
  if (--s->refs > 0) return;
  // Leaving the set before the memory goes makes a stale handle fail IsString, unless a new record
  // gets the same address.
  strings.erase(s);
  delete[] s->storage;
  delete s;
}

// Returns a new record even when the encoding stays the same, and leaves the argument's count
// alone, so the caller has one more reference to drop.
HostString Host::Impl::Convert(HostString string, uint32_t encoding) {
  if (string == nullptr) return nullptr;
  if (!IsString(string)) {
    Error("REALConvertString of a string the host does not know");
    return nullptr;
  }
  auto* s = reinterpret_cast<StringRecord*>(string);
  std::string bytes(s->storage + 1, s->length), converted;
  // Equal encodings skip the decoder, so bytes malformed in their encoding are copied unchanged.
  if (s->encoding == encoding) {
    converted = bytes;
  } else {
    std::wstring text;
    if (!DecodeText(bytes, s->encoding, &text) || !EncodeText(text, encoding, &converted))
      return nullptr;
  }
  return reinterpret_cast<HostString>(NewString(converted.data(), converted.size(), encoding));
}

bool DecodeText(const std::string& bytes, uint32_t encoding, std::wstring* out) {
  out->clear();
  // MultiByteToWideChar answers 0 for no input, which viaCodePage takes for failure, so empty text
  // is settled here.
  if (bytes.empty()) return encoding != kEncodingNone;
  auto viaCodePage = [&](UINT cp, DWORD flags) {
    // The first call only measures, the second fills. The byte count is passed, so embedded zeros
    // are converted too and no terminator is added.
    int n = MultiByteToWideChar(cp, flags, bytes.data(), bytes.size(), nullptr, 0);
    if (n <= 0) return false;
    out->resize(n);
    MultiByteToWideChar(cp, flags, bytes.data(), bytes.size(), &(*out)[0], n);
    return true;
  };
  switch (encoding) {
    case kEncodingUTF16:
      // A UTF-16 unit is two bytes, so three bytes are refused. The copy below relies on the
      // two-byte wchar_t of Windows.
      if (bytes.size() % 2) return false;
      out->resize(bytes.size() / 2);
      std::memcpy(&(*out)[0], bytes.data(), bytes.size());
      return true;
    case kEncodingUTF8: return viaCodePage(CP_UTF8, MB_ERR_INVALID_CHARS);
    case kEncodingWindowsLatin1: return viaCodePage(1252, 0);
    case kEncodingMacRoman: return viaCodePage(10000, 0);
    case kEncodingASCII:
      // Unsigned, because 0x80 as a signed char would be negative and pass the test below.
      for (unsigned char c : bytes) {
        if (c > 0x7F) return false;
        out->push_back(c);
      }
      return true;
    default: return false;
  }
}

bool EncodeText(const std::wstring& text, uint32_t encoding, std::string* out) {
  out->clear();
  auto viaCodePage = [&](UINT cp) {
    if (text.empty()) return true;
    BOOL lossy = FALSE;
    // WideCharToMultiByte fails for CP_UTF8 unless both the fallback and the flag are null.
    BOOL* lossyFlag = cp == CP_UTF8 ? nullptr : &lossy;
    const char* fallback = cp == CP_UTF8 ? nullptr : "?";
    int n = WideCharToMultiByte(cp, 0, text.data(), text.size(), nullptr, 0, fallback, lossyFlag);
    if (n <= 0) return false;
    out->resize(n);
    WideCharToMultiByte(cp, 0, text.data(), text.size(), &(*out)[0], n, fallback, lossyFlag);
    return true;
  };
  switch (encoding) {
    case kEncodingUTF16:
      out->assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
      return true;
    case kEncodingUTF8: return viaCodePage(CP_UTF8);
    case kEncodingWindowsLatin1: return viaCodePage(1252);
    case kEncodingMacRoman: return viaCodePage(10000);
    case kEncodingASCII:
      // One "?" per UTF-16 unit, so a character stored as a surrogate pair gives two.
      for (wchar_t c : text) out->push_back(c < 0x80 ? static_cast<char>(c) : '?');
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Host members

HostString Host::NewString(const std::string& bytes, uint32_t encoding) {
  return reinterpret_cast<HostString>(impl_->NewString(bytes.data(), bytes.size(), encoding));
}

std::string Host::Bytes(HostString string) const {
  if (string == nullptr || !impl_->IsString(string)) return "";
  auto* s = reinterpret_cast<const StringRecord*>(string);
  return std::string(s->storage + 1, s->length);
}

uint32_t Host::Encoding(HostString string) const {
  if (string == nullptr || !impl_->IsString(string)) return kEncodingNone;
  return reinterpret_cast<const StringRecord*>(string)->encoding;
}

std::string Host::Utf8(HostString string) const {
  // UTF-8 already is its bytes: decoding and encoding again gives them back,
  // valid or not, and would hold the text three times over meanwhile.
  uint32_t encoding = Encoding(string);
  if (encoding == kEncodingUTF8) return Bytes(string);
  // Text that cannot be decoded, such as that of kEncodingNone, comes back as its raw bytes.
  std::string bytes = Bytes(string), out;
  std::wstring text;
  if (DecodeText(bytes, encoding, &text) && EncodeText(text, kEncodingUTF8, &out))
    return out;
  return bytes;
}

void Host::LockString(HostString string) { impl_->LockString(string); }
void Host::UnlockString(HostString string) { impl_->UnlockString(string); }

// Drops one reference; values of types other than string and object hold none.
void Host::Release(const Value& value) {
  if (value.ref == nullptr) return;
  if (value.type == Type::String)
    UnlockString(value.str());
  else if (value.type == Type::Object)
    UnlockObject(value.obj());
}

}  // namespace ref
