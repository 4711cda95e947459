// The main job: loads all seven plug-ins into one reference host and shows each
// at work on this machine.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "host/picture_io.h"

namespace {

// Loads each plug-in DLL into a single host, prints a one-line tally of what it registered, then
// exercises five of them in turn through textual method declarations. Summarise filters the host's
// shared registration list by plug-in file name, while Canvas supplies the pixels that ShowGyre
// turns into pictures and a contact sheet. The Show functions share the one host, and the two
// window demonstrations also share one window. Each object or string a call hands back is unlocked
// after its contents are copied or printed, so the live counts printed last tell what was left
// over.
struct Summary {
  int classes = 0, extensions = 0, modules = 0, globals = 0, members = 0;
};

// The host's list also holds what earlier plug-ins registered, so entries are matched by DLL file
// name, extension included: "gyre.dll", not "gyre".
Summary Summarise(const std::vector<ref::Registration>& regs, const std::string& plugin) {
  Summary s;
  for (const auto& r : regs) {
    if (r.plugin != plugin) continue;
    if (r.kind == ref::RegistrationKind::Class) ++s.classes;
    if (r.kind == ref::RegistrationKind::Extension) ++s.extensions;
    if (r.kind == ref::RegistrationKind::Module) ++s.modules;
    if (r.kind == ref::RegistrationKind::Method) ++s.globals;
    // Added for every kind of registration, global methods included, so the member total overlaps
    // the count of globals. Shared methods are not part of the sum.
    s.members += static_cast<int>(r.methods.size() + r.properties.size() + r.events.size());
  }
  return s;
}

// Takes the host's 32-bit boolean, where a value other than 0 counts as true.
const char* YesNo(int32_t value) { return value ? "true" : "false"; }

// ---------------------------------------------------------------------------
// Pictures: a 32-bit DIB section of our own, for drawing the sample and the
// contact sheet with GDI, kept bottom-up like the host's pictures.

struct Canvas {
  // The device context and the bitmap stay selected together for the canvas's whole life, so GDI
  // text and direct writes through bits reach the same pixels.
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // Points into memory owned by the DIB section; it dies with the bitmap and is not freed
  // separately.
  uint32_t* bits = nullptr;
  int width = 0, height = 0;

  Canvas(int w, int h, uint32_t fill) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height makes the section bottom-up: bits[0] is the leftmost pixel of the lowest
    // row. At and Image depend on this.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so width is also the stride in pixels and the
    // buffer is exactly width * height entries.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint32_t*>(pixels);
    // The bitmap the context started with is kept, because the destructor must select it back.
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
  }
  ~Canvas() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first, then the bitmap and the context are deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Top-left origin, as programs see pictures.
  uint32_t& At(int x, int y) { return bits[(height - 1 - y) * width + x]; }
  // The right and bottom edges are exclusive: Fill(8, 8, 40, 40, c) paints 32x32 pixels. Colours
  // here are 0x00RRGGBB, unlike the COLORREF that Text takes, which has red in the low byte.
  void Fill(int x0, int y0, int x1, int y1, uint32_t color) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) At(x, y) = color;
  }
  void Text(int x, int y, const std::string& text, COLORREF color, int size) {
    // A negative height asks for the character height rather than the cell height, which would
    // include internal leading.
    HFONT font = CreateFontA(-size, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             ANTIALIASED_QUALITY, 0, "Tahoma");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
    // GDI may batch drawing calls. The flush makes the text land in the section before At or Image
    // touches the pixels directly.
    GdiFlush();
    // The font must be out of the context before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  // Copies the pixels in their bottom-up order, so the result stays valid after the canvas is
  // destroyed.
  ref::StoredImage Image() const {
    ref::StoredImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(bits, bits + width * height);
    return image;
  }
};

// The project's own sample: a gradient with marks that show every turn and
// mirror at a glance.
ref::StoredImage SamplePicture() {
  const int w = 160, h = 100;
  Canvas canvas(w, h, 0);
  // Red grows from left to right and green from top to bottom over a constant blue of 0x60.
  // Dividing by w - 1 and h - 1 makes the last column and row reach 255: the top right pixel (159,
  // 0) is 0x00FF0060.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      canvas.At(x, y) = static_cast<uint32_t>((x * 255 / (w - 1)) << 16 | (y * 255 / (h - 1)) << 8 | 0x60);
  // A light square with a red one inside marks the top left corner, so a turned or mirrored copy
  // shows where that corner went.
  canvas.Fill(8, 8, 40, 40, 0x00F0F0F0);
  canvas.Fill(16, 16, 32, 32, 0x00D02020);
  // One column per step makes a wedge with a flat top at y = 60: the column at x = 110 is 30
  // pixels tall, the one at x = 139 only 1. Having no symmetry, it tells a mirror from a half
  // turn.
  for (int i = 0; i < 30; ++i) canvas.Fill(110 + i, 60, 111 + i, 90 - i, 0x00203090);
  canvas.Text(50, 12, "Gyre", RGB(255, 255, 255), 28);
  return canvas.Image();
}

// The label is both the caption on the contact sheet and, with spaces replaced, the name of the
// PNG file.
struct Shot {
  std::string label;
  ref::StoredImage image;
};

// Collects every result as a plain pixel copy in shots first, and writes files and the sheet only
// after the host's pictures are released.
void ShowGyre(ref::Host& host, const std::string& outDir) {
  std::printf("\ngyre.dll on a %s sample picture:\n", "160x100");
  ref::StoredImage sample = SamplePicture();
  HostPicture picture = ref::NewPictureOf(host, sample, ref::PictureFormat::Bits32);
  // The untouched sample comes first, so the sheet's first tile is what the others are compared
  // with.
  std::vector<Shot> shots = {{"original", sample}};
  std::string error;

  struct Transform {
    const char* label;
    // The full declaration is what the host looks the method up by, which is how the two forms of
    // CloneXKZ are told apart.
    const char* declaration;
    std::vector<ref::Arg> args;
  };
  std::vector<Transform> made = {
      {"Rotate90XKZ", "Rotate90XKZ as picture", {}},
      {"Rotate180XKZ", "Rotate180XKZ as picture", {}},
      {"Rotate270XKZ", "Rotate270XKZ as picture", {}},
      {"RotateXKZ 30", "RotateXKZ(angle as double,background as color) as picture",
       {ref::Value::Double(30.0), ref::Value::Color(0xFFFFFF)}},
      {"RotateXKZ -100", "RotateXKZ(angle as double,background as color) as picture",
       {ref::Value::Double(-100.0), ref::Value::Color(0x303030)}},
      {"VMirrorXKZ", "VMirrorXKZ as picture", {}},
      {"HMirrorXKZ", "HMirrorXKZ as picture", {}},
      {"MirrorXKZ", "MirrorXKZ as picture", {}},
      {"CloneXKZ", "CloneXKZ as picture", {}},
      {"CloneXKZ 200x120", "CloneXKZ(width as integer, height as integer) as picture",
       {ref::Value::Int(200), ref::Value::Int(120)}},
      {"BitmapXKZ", "BitmapXKZ as picture", {}},
  };
  for (Transform& t : made) {
    ref::Value result = host.Call(picture, "Picture", t.declaration, t.args);
    // A nil result is reported and skipped; there is nothing to copy or unlock.
    if (result.obj() == nullptr) {
      std::printf("  %-22s -> nil\n", t.label);
      continue;
    }
    // The pixels are copied out before the unlock below gives up this function's hold on the
    // result.
    shots.push_back({t.label, ref::ImageOf(host, result.obj())});
    std::printf("  %-22s -> %dx%d\n", t.label, shots.back().image.width, shots.back().image.height);
    host.UnlockObject(result.obj());
  }
  const char* inPlace[] = {"VMirrorPictureXKZ", "HMirrorPictureXKZ", "MirrorPictureXKZ"};
  for (const char* name : inPlace) {
    // These methods change the picture they are called on and return only a boolean, so each gets
    // a fresh copy of the sample. On a shared one the mirrors would add up.
    HostPicture copy = ref::NewPictureOf(host, sample, ref::PictureFormat::Bits32);
    bool done = host.Call(copy, "Picture", std::string(name) + " as boolean").i != 0;
    std::printf("  %-22s -> %s\n", name, YesNo(done));
    if (done) shots.push_back({name, ref::ImageOf(host, copy)});
    host.UnlockObject(copy);
  }
  host.UnlockObject(picture);

  // The result is ignored because the folder may already exist. Only the last part of the path is
  // created; its parent must be there.
  CreateDirectoryA(outDir.c_str(), nullptr);
  for (const Shot& shot : shots) {
    std::string name;
    // "RotateXKZ 30" becomes "RotateXKZ_30.png".
    for (char c : shot.label) name += (c == ' ') ? '_' : c;
    // A failed write is reported and the loop goes on, so one bad file does not cost the rest.
    if (!ref::WritePictureFile(outDir + "/" + name + ".png", shot.image, &error))
      std::printf("  could not write %s: %s\n", name.c_str(), error.c_str());
  }

  // Contact sheet: every picture on a labelled tile, in a grid.
  const int columns = 5, tile = 220, label = 22, pad = 10;
  // Rounds up so a partly filled row still gets its space: 15 shots in 5 columns give (15 + 4) / 5
  // = 3 rows, and 11 shots also give 3.
  int rows = static_cast<int>((shots.size() + columns - 1) / columns);
  Canvas sheet(columns * tile, rows * (tile + label), 0x00F4F4F4);
  for (size_t i = 0; i < shots.size(); ++i) {
    // Shot 7 falls in column 2 of row 1, so its picture starts at x = 2 * 220 + 10 = 450 and y =
    // 242 + 10 = 252.
    int x0 = static_cast<int>(i % columns) * tile + pad;
    int y0 = static_cast<int>(i / columns) * (tile + label) + pad;
    const ref::StoredImage& image = shots[i].image;
    // Pictures are cropped, not scaled, to the 200 pixels left between the pads. That also keeps
    // At within the sheet. The source row is flipped because StoredImage is bottom-up, and the
    // mask clears the top byte.
    for (int y = 0; y < image.height && y < tile - 2 * pad; ++y)
      for (int x = 0; x < image.width && x < tile - 2 * pad; ++x)
        sheet.At(x0 + x, y0 + y) = image.pixels[(image.height - 1 - y) * image.width + x] & 0xFFFFFF;
    // The caption starts 2 pixels below the 200-pixel picture area, in the lower pad and the extra
    // label strip.
    sheet.Text(x0, y0 + tile - 2 * pad + 2, shots[i].label, RGB(30, 30, 30), 14);
  }
  std::string sheetPath = outDir + "/contact-sheet.png";
  if (!ref::WritePictureFile(sheetPath, sheet.Image(), &error))
    std::printf("  could not write the contact sheet: %s\n", error.c_str());
  std::printf("  pictures written to %s (contact sheet: contact-sheet.png)\n", outDir.c_str());
}

// ---------------------------------------------------------------------------

void ShowCensus(ref::Host& host) {
  // The module's own registration drives the loop, so a method added to it appears here without a
  // change.
  std::printf("\ncensus.dll on this machine (SystemInformationXKZ):\n");
  for (const auto& m : host.Registrations()) {
    if (m.kind != ref::RegistrationKind::Module || m.name != "SystemInformationXKZ") continue;
    for (const auto& method : m.methods) {
      // Module methods have no instance, hence the null object; the module's name selects where
      // the declaration is looked up.
      ref::Value v = host.Call(nullptr, m.name, method.declaration);
      std::string shown;
      // The declared result type decides which member of the value holds the answer.
      switch (method.parsed.result) {
        // Shown as a whole number: the cast drops the fraction, and std::to_string on the double
        // itself would print six decimals.
        case ref::Type::Double: shown = std::to_string(static_cast<long long>(v.d)); break;
        case ref::Type::Integer: shown = std::to_string(v.i); break;
        case ref::Type::Boolean: shown = YesNo(v.i); break;
        case ref::Type::String:
          if (v.str() == nullptr) {
            shown = "nil";
          } else if (method.parsed.name == "MACAddress") {
            // This string holds raw bytes rather than text, so only its length is printed.
            std::string raw = host.Bytes(v.str());
            shown = std::to_string(raw.size()) + " raw bytes";
          } else {
            shown = host.Utf8(v.str());
            shown.insert(shown.begin(), '"');
            shown += '"';
          }
          // The returned string is released once its contents are copied; a nil result has nothing
          // to release.
          if (v.str()) host.UnlockString(v.str());
          break;
        default: break;
      }
      std::printf("  %-50s %s\n", method.declaration.c_str(), shown.c_str());
    }
  }
}

// Each change is followed by a read through the same property, so the output shows what the window
// reports and not just what was asked for.
void ShowVeil(ref::Host& host, HostWindow window) {
  std::printf("\nveil.dll on a real window:\n");
  const char* opacity = "TransparencyXKZ as single";
  bool made = host.Call(window, "window", "MakeTransparentXKZ as boolean").i != 0;
  std::printf("  MakeTransparentXKZ                -> %s\n", YesNo(made));
  for (float value : {0.75f, 0.5f, 0.25f}) {
    host.Assign(window, "window", opacity, ref::Value::Single(value));
    std::printf("  TransparencyXKZ = %.2f            -> reads %.4f\n", value,
                host.Call(window, "window", opacity).d);
  }
  std::vector<ref::Arg> args = {ref::Value::Int(64)};
  // This method takes an integer, while the property is a fraction; the read beside it shows how
  // 64 comes back as one.
  bool set = host.Call(window, "window", "SetTransparencyXKZ(value as integer) as boolean", args).i;
  std::printf("  SetTransparencyXKZ(64)            -> %s, reads %.4f\n", YesNo(set),
              host.Call(window, "window", opacity).d);
  host.Call(window, "window", "ClearTransparencyXKZ");
  std::printf("  ClearTransparencyXKZ              -> reads %.4f\n",
              host.Call(window, "window", opacity).d);
}

void ShowCasement(ref::Host& host, HostWindow window) {
  std::printf("\ncasement.dll on the same window:\n");
  const char* styles[] = {"HasCaptionXKZ as Boolean", "HasBorderXKZ as Boolean",
                          "HasMaximizeBoxXKZ as Boolean", "HasMinimizeBoxXKZ as Boolean",
                          "HasSystemMenuXKZ as Boolean"};
  // Each style is flipped, read, put back and read again, so a working setter leaves the window as
  // it was found for the next style.
  for (const char* style : styles) {
    int32_t before = host.Call(window, "window", style).i;
    host.Assign(window, "window", style, ref::Value::Bool(!before));
    int32_t changed = host.Call(window, "window", style).i;
    host.Assign(window, "window", style, ref::Value::Bool(before != 0));
    int32_t restored = host.Call(window, "window", style).i;
    std::printf("  %-30s %s, set %s -> %s, set back -> %s\n", style, YesNo(before),
                YesNo(!before), YesNo(changed), YesNo(restored));
  }
  const char* states[] = {"IsIconicXKZ as Boolean", "IsZoomedXKZ as Boolean"};
  for (const char* state : states) {
    // Each state is cleared again before the next is tried, so the window is not asked to be
    // minimised and maximised at once.
    host.Assign(window, "window", state, ref::Value::Bool(true));
    int32_t on = host.Call(window, "window", state).i;
    host.Assign(window, "window", state, ref::Value::Bool(false));
    int32_t off = host.Call(window, "window", state).i;
    std::printf("  %-30s set true -> %s, set false -> %s\n", state, YesNo(on), YesNo(off));
  }
  std::printf("  %-30s %d\n", "WinMenuHandleXKZ as integer",
              host.Call(window, "window", "WinMenuHandleXKZ as integer").i);
}

void ShowLattice(ref::Host& host) {
  std::printf("\nlattice.dll time object:\n");
  std::vector<ref::Arg> args = {ref::Value::Double(1.5)};
  // A null object with an empty class name addresses a global method.
  ref::Value time =
      host.Call(nullptr, "", "NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ", args);
  if (time.obj() == nullptr) {
    std::printf("  NewCFAbsoluteTimeXKZ(1.5) -> nil\n");
    return;
  }
  // Value is looked up under CFTimeIntervalXKZ, although the method is declared to return
  // CFAbsoluteTimeXKZ.
  std::printf("  NewCFAbsoluteTimeXKZ(1.5)  -> %s, Value %.4f\n", host.ClassName(time.obj()).c_str(),
              host.Get(time.obj(), "CFTimeIntervalXKZ", "Value").d);
  host.Set(time.obj(), "CFTimeIntervalXKZ", "Value", ref::Value::Double(10.25));
  std::printf("  Value = 10.25              -> reads %.4f\n",
              host.Get(time.obj(), "CFTimeIntervalXKZ", "Value").d);
  host.UnlockObject(time.obj());
}

}  // namespace

// Takes two optional arguments, the plug-in folder and the picture folder; the defaults are
// relative to the current directory.
int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "plugins";
  std::string outDir = argc > 2 ? argv[2] : "pictures";
  // The build's list, in its order: Lattice before Tidings, whose declarations
  // name Lattice's classes.
  const char* plugins[] = {XKZ_PLUGIN_NAMES};
  // One host for the whole run: plug-ins loaded later can name classes registered earlier, and the
  // final counts cover everything.
  ref::Host host;
  std::printf("Plug-ins loaded into one reference host:\n");
  for (const char* name : plugins) {
    std::string file = std::string(name) + ".dll";
    std::string error;
    // A plug-in that fails to load is reported and skipped, and the run carries on with the
    // others.
    if (!host.Load(ref::WindowsPath(dir + "/" + file), &error)) {
      std::printf("  %-13s not loaded: %s\n", file.c_str(), error.c_str());
      continue;
    }
    Summary s = Summarise(host.Registrations(), file);
    std::printf("  %-13s %2d classes, %d extensions, %d module, %2d global methods, %3d members\n",
                file.c_str(), s.classes, s.extensions, s.modules, s.globals, s.members);
  }
  ShowGyre(host, outDir);
  ShowCensus(host);
  HostWindow window = host.NewWindow();
  ShowVeil(host, window);
  ShowCasement(host, window);
  // Released only after both window demonstrations, and before the counts below, which would
  // otherwise include it.
  host.UnlockObject(window);
  ShowLattice(host);
  // Taken after the last demonstration, so whatever is counted here outlived all the unlocks
  // above.
  ref::LiveCounts live = host.Live();
  std::printf("\nLeft live: %d objects, %d strings, %d locks\n", live.objects, live.strings,
              live.locks);
  return 0;
}
