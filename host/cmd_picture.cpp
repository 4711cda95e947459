// plughost picture: runs one Picture member of the plug-in on a picture file.
#include <cstdlib>

#include "host/commands.h"
#include "host/picture_io.h"

namespace plughost {

// Applies one Picture member of a loaded plug-in to an image read from disk, saves the outcome and
// prints a JSON report. The table here gives the declaration text by which the host looks a member
// up, so a name typed on the command line never has to carry parameters or types. The callback
// passes the filled options to Run, which checks the arguments, reads the input, starts the host,
// makes the call, writes the file, unlocks its references and then reports what is still alive.
const std::vector<PictureMember>& PictureMembers() {
  static const std::vector<PictureMember> members = {
      {"Rotate90XKZ", "Rotate90XKZ as picture"},
      {"Rotate180XKZ", "Rotate180XKZ as picture"},
      {"Rotate270XKZ", "Rotate270XKZ as picture"},
      {"RotateXKZ", "RotateXKZ(angle as double,background as color) as picture"},
      {"VMirrorXKZ", "VMirrorXKZ as picture"},
      {"HMirrorXKZ", "HMirrorXKZ as picture"},
      {"MirrorXKZ", "MirrorXKZ as picture"},
      {"VMirrorPictureXKZ", "VMirrorPictureXKZ as boolean"},
      {"HMirrorPictureXKZ", "HMirrorPictureXKZ as boolean"},
      {"MirrorPictureXKZ", "MirrorPictureXKZ as boolean"},
      {"CloneXKZ", "CloneXKZ as picture"},
      {"BitmapXKZ", "BitmapXKZ as picture"},
  };
  return members;
}

namespace {

// RotateXKZ takes --angle and --background; CloneXKZ takes the sized form
// when --width and --height are given.
const char kCloneSized[] = "CloneXKZ(width as integer, height as integer) as picture";

// The initial values stand for options left out. Parsing does not touch sized; the command's
// callback sets it before Run.
struct PictureOptions {
  HostSetup setup;
  std::string plugin, member, in, out;
  std::string format = "32";
  double angle = 0.0;
  std::string background = "0x000000";
  int32_t width = 0, height = 0;
  bool sized = false;
};

// Matched in exact case, so "Kind5" is refused although "kind5" is taken.
ref::PictureFormat FormatFrom(const std::string& name) {
  if (name == "32") return ref::PictureFormat::Bits32;
  if (name == "24") return ref::PictureFormat::Bits24;
  if (name == "kind5") return ref::PictureFormat::Kind5;
  if (name == "opaque") return ref::PictureFormat::Opaque;
  Fail("--format must be 32, 24, kind5 or opaque, not " + name, 2);
}

// A 32-bit value in hex, with or without 0x, the high byte included.
uint32_t ColourFrom(const std::string& text) {
  const char* digits = text.c_str();
  // A bare "0x" keeps its prefix, since the size test wants something behind it; strtoull then
  // stops at the x and the text is refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) digits += 2;
  char* end = nullptr;
  unsigned long long value = std::strtoull(digits, &end, 16);
  // Refuses empty text, trailing characters and values over 32 bits. "0xFF8000" gives 16744448,
  // "12G" stops at the G, and "1FFFFFFFF" is a number but too large.
  if (*digits == 0 || *end != 0 || value > 0xFFFFFFFFull)
    Fail("--background takes a 32-bit value in hex, not " + text, 2);
  return static_cast<uint32_t>(value);
}

void Run(const PictureOptions& o) {
  const char* declaration = nullptr;
  // The name must match in exact case. The pointer kept here leads into the static table, so it
  // stays valid for the whole run.
  for (const PictureMember& m : PictureMembers())
    if (o.member == m.name) declaration = m.declaration;
  if (declaration == nullptr) Fail("no Picture member named " + o.member, 2);
  std::vector<ref::Arg> args;
  // Arguments go in the order of the declaration text: angle first, then background.
  if (o.member == "RotateXKZ") {
    args.push_back(ref::Value::Double(o.angle));
    args.push_back(ref::Value::Color(ColourFrom(o.background)));
  }
  // The sized form is a separate declaration of the same member name, so the text has to be
  // swapped together with adding the two arguments.
  if (o.sized) {
    if (o.member != "CloneXKZ") Fail("--width and --height belong to CloneXKZ", 2);
    declaration = kCloneSized;
    args.push_back(ref::Value::Int(o.width));
    args.push_back(ref::Value::Int(o.height));
  }
  ref::PictureFormat format = FormatFrom(o.format);

  ref::StoredImage image;
  std::string error;
  if (!ref::ReadPictureFile(o.in, &image, &error)) Fail(error, 2);
  StartedHost started = StartHost(o.setup, o.plugin);
  ref::Host& host = *started.host;
  // Looks for the full declaration, not just the name: a plug-in with only the plain CloneXKZ
  // stops here when a size was given.
  if (host.FindMethod("Picture", declaration) == nullptr)
    Fail(started.plugin + " registers no \"" + std::string(declaration) + "\" for Picture");
  HostPicture picture = ref::NewPictureOf(host, image, format);
  if (picture == nullptr) Fail("the host cannot hold a picture of " + o.in);

  ref::Value result = host.Call(picture, "Picture", declaration, args);
  Json doc;
  doc["member"] = o.member;
  HostPicture written = nullptr;
  if (result.type == ref::Type::Boolean) {
    doc["result"] = result.i != 0;
    written = picture;  // changed in place, or left as it was
  } else {
    // A null object is a valid answer: the report then has a null result and no width or height,
    // and no output file is written.
    doc["result"] = result.obj() != nullptr ? Json("picture") : Json(nullptr);
    written = result.obj();
  }
  if (written != nullptr) {
    ref::StoredImage out = ref::ImageOf(host, written);
    if (!ref::WritePictureFile(o.out, out, &error)) Fail(error);
    doc["width"] = out.width;
    doc["height"] = out.height;
  }
  // written is only an alias of picture or of the result and holds no reference of its own, so it
  // is not unlocked. Both releases come after ImageOf has read the pixels and before the live
  // count, which would otherwise include them.
  if (result.type == ref::Type::Object && result.obj() != nullptr) host.UnlockObject(result.obj());
  host.UnlockObject(picture);
  doc["live"] = LiveJson(host.Live());
  ReportHostErrors(host);
  Print(doc);
}

}  // namespace

void AddPictureCommand(CLI::App& app) {
  auto o = std::make_shared<PictureOptions>();
  CLI::App* command = app.add_subcommand("picture", "runs one Picture member on a picture file");
  command->add_option("plugin", o->plugin, "plug-in DLL")->required();
  command->add_option("member", o->member, "Picture member name, e.g. Rotate90XKZ")->required();
  command->add_option("in", o->in, ".bmp or .png to read")->required();
  command->add_option("out", o->out, ".bmp or .png to write")->required();
  command->add_option("--format", o->format, "how IN is held: 32, 24, kind5 or opaque");
  command->add_option("--angle", o->angle, "RotateXKZ: degrees");
  command->add_option("--background", o->background, "RotateXKZ: colour in hex, 0xRRGGBB");
  CLI::Option* width = command->add_option("--width", o->width, "CloneXKZ: new width");
  CLI::Option* height = command->add_option("--height", o->height, "CloneXKZ: new height");
  // The two options require each other, so giving only one is a parse error and Run never sees
  // half a size.
  width->needs(height);
  height->needs(width);
  AddHostOptions(command, &o->setup);
  command->callback([o, width] {
    // Tests whether the option was given, not its value, so "--width 0 --height 0" still selects
    // the sized form.
    o->sized = width->count() > 0;
    Run(*o);
  });
}

}  // namespace plughost
