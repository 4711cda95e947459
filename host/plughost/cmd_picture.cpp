// plughost picture: runs one Picture member of the plug-in on a picture file.
#include <cstdint>

#include "host/picture_io.h"
#include "host/picture_limits.h"
#include "host/plughost/commands.h"
#include "host/plughost/options.h"

namespace plughost {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Run uses the declaration text as the key for both FindMethod and Call, so a changed
// spelling here changes which member is looked up.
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

// The three flags record whether an option was on the command line. The values cannot tell,
// because 0.0 and 0x000000 are defaults that a user may also type.
struct PictureOptions : PluginArgs {
  std::string member, in, out;
  std::string format = "32";
  double angle = 0.0;
  std::string background = "0x000000";
  int32_t width = 0, height = 0;
  bool angleGiven = false, backgroundGiven = false, sized = false;
};

// The option's choice check lets four names through, so only "32" reaches the last line. A name
// added to that list needs a branch here, or it is read as 32 bits.
ref::PictureFormat FormatFrom(const std::string& name) {
  if (name == "24") return ref::PictureFormat::Bits24;
  if (name == "kind5") return ref::PictureFormat::Kind5;
  if (name == "opaque") return ref::PictureFormat::Opaque;
  return ref::PictureFormat::Bits32;
}

// Options and file names are checked before StartHost, so a bad argument ends the command without
// loading any DLL. After that the order is lookup, read, call, write, unlock and count.
void Run(const PictureOptions& o) {
  const char* declaration = nullptr;
  // Names must match exactly, letter case included; with no match the declaration stays null.
  for (const PictureMember& m : PictureMembers())
    if (o.member == m.name) declaration = m.declaration;
  if (declaration == nullptr) Fail("no Picture member named " + o.member);
  std::vector<ref::Arg> args;
  bool rotate = o.member == "RotateXKZ";
  // An option that the member cannot use is refused, not ignored: Rotate90XKZ with --angle 30
  // fails. If both options are given, the message names --angle.
  if (!rotate && (o.angleGiven || o.backgroundGiven))
    Fail(std::string(o.angleGiven ? "--angle" : "--background") + " belongs to RotateXKZ, not " +
         o.member);
  // The arguments follow the order of the declaration, angle first and background second.
  if (rotate) {
    args.push_back(ref::Value::Double(o.angle));
    args.push_back(ref::Value::Color(ColourValue(o.background)));
  }
  if (o.sized) {
    if (o.member != "CloneXKZ") Fail("--width and --height belong to CloneXKZ, not " + o.member);
    // Lookup and call both use this declaration from here on, so it matches the two integers
    // pushed below. CloneXKZ without a size keeps the table's declaration and an empty argument
    // list.
    declaration = kCloneSized;
    args.push_back(ref::Value::Int(o.width));
    args.push_back(ref::Value::Int(o.height));
  }
  const ref::PictureFormat format = FormatFrom(o.format);
  // Both names are checked before the work, not only when OUT is written.
  ref::FileError error;
  // The first bad name stops the test, so the error describes that one.
  if (!ref::IsPictureFileName(o.in, &error) || !ref::IsPictureFileName(o.out, &error)) Fail(error);

  StartedHost started = StartHost(o);
  ref::Host& host = *started.host;
  // Looked up before the picture is read, so a plug-in that lacks the member fails without the
  // cost of decoding IN.
  if (host.FindMethod("Picture", declaration) == nullptr)
    Fail(started.plugin + " registers no \"" + std::string(declaration) + "\" for Picture");
  // Alive from here on: the source picture, the result, and while a file is
  // read or written its bytes; nothing else of the picture's size.
  HostPicture picture;
  {
    // The braces end this step with the read, so the run and write steps do not nest inside it.
    Step step("read " + o.in);
    picture = ref::ReadPictureFile(host, o.in, format, &error);
  }
  if (picture == nullptr) Fail(error);
  // Taken before the call, because the step text names the size that goes in.
  const std::string size =
      ref::SizeText(host.PictureWidth(picture), host.PictureHeight(picture));

  ref::Value result;
  {
    Step step("run " + o.member + " on " + o.in + " (" + size + ")");
    result = host.Call(picture, "Picture", declaration, args);
  }
  Json doc;
  doc["member"] = o.member;
  HostPicture written = nullptr;
  // Members that answer a boolean hand back no new picture, so the source itself is what gets
  // written, even when the answer is false. The other members answer an object, which may be null.
  if (result.type == ref::Type::Boolean) {
    doc["result"] = result.i != 0;
    written = picture;  // changed in place, or left as it was
  } else {
    doc["result"] = result.obj() != nullptr ? Json("picture") : Json(nullptr);
    written = result.obj();
  }
  // With a null result no file is written, and the JSON has neither width nor height.
  if (written != nullptr) {
    int32_t w = host.PictureWidth(written), h = host.PictureHeight(written);
    Step step("write " + o.out + " (" + ref::SizeText(w, h) + ")");
    if (!ref::WritePictureFile(host, written, o.out, &error)) Fail(error);
    doc["width"] = w;
    doc["height"] = h;
  }
  // A boolean result has no object of its own, so the source is unlocked just once, by the next
  // statement. Both unlocks come before Live(), or the counts would include the pictures this
  // command still holds.
  if (result.type == ref::Type::Object && result.obj() != nullptr) host.UnlockObject(result.obj());
  host.UnlockObject(picture);
  doc["live"] = LiveJson(host.Live());
  ReportHostErrors(host);
  Print(doc);
}

}  // namespace

void AddPictureCommand(CLI::App& app) {
  auto o = std::make_shared<PictureOptions>();
  CLI::App* command =
      AddPluginCommand(app, "picture", "runs one Picture member on a picture file", o.get());
  command->add_option("member", o->member, "Picture member name, e.g. Rotate90XKZ")->required();
  command->add_option("in", o->in, ".bmp or .png to read")->required();
  command->add_option("out", o->out, ".bmp or .png to write")->required();
  AddChoiceOption(command, "--format", &o->format, {"32", "24", "kind5", "opaque"},
                  "how IN is held: 32, 24, kind5 or opaque");
  CLI::Option* angle = AddNumberOption(command, "--angle", &o->angle, "RotateXKZ: degrees");
  CLI::Option* background =
      AddColourOption(command, "--background", &o->background, "RotateXKZ: colour in hex, 0xRRGGBB");
  // The range only keeps the number within int32_t. Zero and negative sizes pass, so the plug-in's
  // own answer to them can be seen.
  CLI::Option* width = AddIntegerOption(command, "--width", &o->width, INT32_MIN, INT32_MAX,
                                        "CloneXKZ: new width");
  CLI::Option* height = AddIntegerOption(command, "--height", &o->height, INT32_MIN, INT32_MAX,
                                         "CloneXKZ: new height");
  // Each option requires the other, which is why the callback can set sized from the count of
  // --width alone.
  width->needs(height);
  height->needs(width);
  command->callback([o, angle, background, width] {
    // The counts are known only once parsing is done, so they are read here and not when the
    // options are added.
    o->angleGiven = angle->count() > 0;
    o->backgroundGiven = background->count() > 0;
    o->sized = width->count() > 0;
    Run(*o);
  });
}

}  // namespace plughost
