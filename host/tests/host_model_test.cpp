// The reference host's own model, checked through host_model_plugin.dll, a plug-in
// that uses the host the way the real ones do. A fault here would mislead
// every plug-in test, so each rule the plug-ins rely on is pinned down.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "frame/records.h"
#include "host/files.h"
#include "host/host.h"

namespace {

const char kPlugin[] = TEST_PLUGIN_DIR "/host_model_plugin.dll";

// Each test starts its own host through Start. TearDown turns anything still alive, and any noted
// misuse, into a failure, so a test has to give back every reference it gets and call ClearErrors
// after misuse it provokes on purpose.
class HostModel : public ::testing::Test {
 protected:
  void Start(const ref::HostOptions& options = ref::HostOptions()) {
    // The reset on the next line would not do alone: its argument is evaluated first, so the new
    // host would be built while the old one still stood.
    host.reset();  // one host at a time: the old one goes first
    host.reset(new ref::Host(options));
    std::string error;
    ASSERT_TRUE(host->Load(ref::WindowsPath(kPlugin), &error)) << error;
  }
  void TearDown() override {
    // Tests that run several hosts call TearDown themselves after each and then reset the pointer.
    // The framework's own call at the end then finds no host and has nothing to check.
    if (!host) return;
    EXPECT_EQ(host->Live(), ref::LiveCounts()) << "left alive at the end";
    for (const std::string& e : host->Errors()) ADD_FAILURE() << "host noticed: " << e;
  }
  // The arguments are taken by value, so what a routine writes into byref variables is lost with
  // the copy. A test that wants those values calls host->Call with a vector of its own.
  ref::Value Call(HostObject receiver, const std::string& owner, const std::string& decl,
                  std::vector<ref::Arg> args = {}) {
    return host->Call(receiver, owner, decl, args);
  }
  // Takes over the caller's reference: the bytes are copied out and the string is unlocked.
  // Anything else to be asked of the value, such as its encoding, must be asked before. A nil
  // string gives "(nil)", which keeps it apart from an empty one.
  std::string Text(const ref::Value& v) {
    std::string text = v.str() ? host->Bytes(v.str()) : "(nil)";
    host->UnlockString(v.str());
    return text;
  }
  std::unique_ptr<ref::Host> host;
};

TEST_F(HostModel, StringRecordHasTextAfterWordOneAndCountInWordThree) {
  Start();
  // The length is given because the text holds a NUL: eight bytes, with the e acute taking two. A
  // reader that looked for a terminator instead of using the count would stop after six.
  const std::string bytes("h\xC3\xA9llo\0x", 8);
  HostString s = host->NewString(bytes, kEncodingUTF8);
  const uint32_t* words = reinterpret_cast<const uint32_t*>(s);
  EXPECT_EQ(words[3], bytes.size());
  // Word 1 is an address one byte in front of the text, hence the + 1. The cast from a 32-bit word
  // to a pointer works because the process is a 32-bit one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(words[1]) + 1, words[3]), bytes);

  HostObject o = host->NewInstance("ModelBase");
  // Length counts bytes, not characters: 8 for a text of 7 characters.
  EXPECT_EQ(Call(o, "ModelBase", "Length(s as string) as integer", {ref::Value::String(s)}).i, 8);
  ref::Value echo = Call(o, "ModelBase", "Echo(s as string) as string", {ref::Value::String(s)});
  EXPECT_EQ(host->Encoding(echo.str()), kEncodingUTF8);
  EXPECT_EQ(Text(echo), bytes) << "Echo read the string through its layout words";
  EXPECT_EQ(host->RefCount(s), 1) << "a string argument is borrowed";
  host->UnlockString(s);
  host->UnlockObject(o);
}

TEST_F(HostModel, ConvertsBetweenEncodings) {
  struct Case {
    uint32_t from;
    std::string bytes;
    uint32_t to;
    // An optional keeps a conversion that fails apart from one that gives an empty string.
    std::optional<std::string> expected;  // nothing: REALConvertString gives nil
  };
  const std::string utf8("\xC3\xA9\xE2\x82\xAC", 5);  // e acute, euro sign
  // UTF-16 is little-endian here, so U+20AC is stored as AC 20. Strings with NULs carry their
  // length, or they would be cut short. A character the target lacks becomes "?", as e acute does
  // in ASCII. The last four rows give nil instead: a byte above 0x7F in ASCII, a lead byte with
  // nothing after it, an odd number of bytes as UTF-16, and a source without an encoding.
  const Case cases[] = {
      {kEncodingUTF8, utf8, kEncodingUTF16, std::string("\xE9\x00\xAC\x20", 4)},
      {kEncodingUTF16, std::string("\xE9\x00\xAC\x20", 4), kEncodingUTF8, utf8},
      {kEncodingUTF8, utf8, kEncodingWindowsLatin1, std::string("\xE9\x80")},
      {kEncodingWindowsLatin1, std::string("\xE9\x80"), kEncodingUTF8, utf8},
      {kEncodingUTF8, utf8, kEncodingMacRoman, std::string("\x8E\xDB")},
      {kEncodingMacRoman, std::string("\x8E\xDB"), kEncodingUTF8, utf8},
      {kEncodingMacRoman, std::string("\x8E\xDB"), kEncodingWindowsLatin1, std::string("\xE9\x80")},
      {kEncodingUTF8, "a\xC3\xA9", kEncodingASCII, std::string("a?")},
      {kEncodingASCII, "abc", kEncodingUTF16, std::string("a\0b\0c\0", 6)},
      {kEncodingUTF8, "same", kEncodingUTF8, std::string("same")},
      {kEncodingASCII, "\x80", kEncodingUTF8, std::nullopt},
      {kEncodingUTF8, "\xC3", kEncodingUTF16, std::nullopt},
      {kEncodingUTF16, "abc", kEncodingUTF8, std::nullopt},
      {kEncodingNone, "abc", kEncodingUTF8, std::nullopt},
  };
  Start();
  HostObject o = host->NewInstance("ModelBase");
  for (const Case& c : cases) {
    HostString s = host->NewString(c.bytes, c.from);
    ref::Value out = Call(o, "ModelBase", "Convert(s as string, encoding as integer) as string",
                          {ref::Value::String(s), ref::Value::Int(static_cast<int32_t>(c.to))});
    std::string label = "from " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                        " of \"" + c.bytes + "\"";
    if (!c.expected) {
      EXPECT_EQ(out.str(), nullptr) << label;
    } else {
      ASSERT_NE(out.str(), nullptr) << label;
      // Asked before Text, which gives the string back.
      EXPECT_EQ(host->Encoding(out.str()), c.to) << label;
      EXPECT_EQ(Text(out), *c.expected) << label;
    }
    host->UnlockString(s);
  }
  host->UnlockObject(o);
}

TEST_F(HostModel, InstanceDataLiesBehindTheHeaderAndSubclassDataAfterItsSuperclass) {
  Start();
  const ref::Registration* base = host->FindClass("ModelBase");
  const ref::Registration* derived = host->FindClass("ModelDerived");
  ASSERT_TRUE(base && derived);
  // The record pointer leads to the plug-in's own ClassDefinition, not to a copy, so this reads
  // the word the host wrote where the plug-in will look for it.
  const auto* baseRecord = static_cast<const ClassDefinition*>(base->record);
  const auto* derivedRecord = static_cast<const ClassDefinition*>(derived->record);
  EXPECT_NE(baseRecord->dataOffset, 0u);
  EXPECT_EQ(baseRecord->dataOffset, base->dataOffset) << "word 4 of the record";
  // At least, not exactly: the host may leave a gap between the two blocks, but they must not
  // overlap. With base data at offset 16 and 24 bytes long, the subclass's may begin at 40 or
  // later.
  EXPECT_GE(derivedRecord->dataOffset, baseRecord->dataOffset + baseRecord->dataSize);

  HostObject o = host->NewInstance("ModelDerived");
  auto* at = reinterpret_cast<uint8_t*>(o);
  EXPECT_EQ(host->InstanceData(o, "ModelBase"), at + baseRecord->dataOffset);
  EXPECT_EQ(host->InstanceData(o, "ModelDerived"), at + derivedRecord->dataOffset);
  // Both constructors wrote through their own record's word 4.
  EXPECT_EQ(host->Get(o, "ModelDerived", "Count").i, 7);
  EXPECT_EQ(host->Get(o, "ModelDerived", "Scale").d, 0.5);
  EXPECT_EQ(Call(o, "ModelDerived", "Ratio as double").d, 0.5);
  host->UnlockObject(o);
  host->ClearMessages();
}

TEST_F(HostModel, ConstructorsRunFromTheRootAndDestructorsBackUp) {
  Start();
  HostObject o = host->NewInstance("ModelDerived");
  EXPECT_EQ(host->Messages(),
            (std::vector<std::string>{"ModelBase constructor", "ModelDerived constructor"}));
  // Cleared so that the later comparison sees the destructors' messages alone.
  host->ClearMessages();
  // The count goes from 1 to 2 here and back to 1 with the next line, where no destructor may run
  // yet. The unlock after that takes it to 0 and runs both.
  host->LockObject(o);
  host->UnlockObject(o);
  EXPECT_TRUE(host->Messages().empty()) << "destructor ran before the last reference went";
  host->UnlockObject(o);
  EXPECT_EQ(host->Messages(),
            (std::vector<std::string>{"ModelDerived destructor", "ModelBase destructor"}));
  // An unknown class has to answer nil without noting an error, since TearDown would report one.
  EXPECT_EQ(host->NewInstance("NoSuchXKZ"), nullptr);
  host->ClearMessages();
}

TEST_F(HostModel, DirectFieldsOfReferenceTypeHoldOneReference) {
  Start();
  HostObject o = host->NewInstance("ModelBase");
  HostString first = host->NewString("first");
  HostString second = host->NewString("second");
  // The count of first can be followed from here: 1 for the test's own reference, 2 once the field
  // holds it, 3 after the read, 2 when the read's reference is given back, and 1 when second
  // replaces it in the field.
  host->Set(o, "ModelBase", "Name", ref::Value::String(first));
  EXPECT_EQ(host->RefCount(first), 2) << "the field takes a reference of its own";
  ref::Value read = host->Get(o, "ModelBase", "Name");
  EXPECT_EQ(read.str(), first);
  EXPECT_EQ(host->RefCount(first), 3) << "a field read hands the caller a reference";
  host->UnlockString(read.str());
  host->Set(o, "ModelBase", "Name", ref::Value::String(second));
  EXPECT_EQ(host->RefCount(first), 1) << "the old value's reference is dropped";
  EXPECT_EQ(host->RefCount(second), 2);

  HostObject other = host->NewInstance("ModelBase");
  host->Set(o, "ModelBase", "Other", ref::Value::Object(other));
  EXPECT_EQ(host->RefCount(other), 2);
  host->UnlockObject(o);  // its destructor drops Name but not Other
  EXPECT_EQ(host->RefCount(second), 1);
  EXPECT_EQ(host->RefCount(other), 2) << "the host released what instance data held";
  // Unlocked twice: once for the reference the test got from NewInstance, once for the one the
  // Other field took, which outlived the object that held it.
  host->UnlockObject(other);
  host->UnlockObject(other);
  host->UnlockString(first);
  host->UnlockString(second);
  host->ClearMessages();
}

TEST_F(HostModel, DirectFieldsHaveTheirTypesWidthAndRoutinesGetTheirParameter) {
  Start();
  HostObject o = host->NewInstance("ModelBase");
  uint8_t* data = host->InstanceData(o, "ModelBase");
  // Flag is the single byte at offset 8. The three bytes behind it are marked so that a wider
  // write shows: a four-byte 1 would leave zeros in them, and the bytes combined with & would no
  // longer give 0xEE.
  std::memset(data + 9, 0xEE, 3);
  host->Set(o, "ModelBase", "Flag", ref::Value::Bool(true));
  EXPECT_EQ(data[8], 1);
  EXPECT_EQ(data[9] & data[10] & data[11], 0xEE) << "a boolean field is one byte";
  EXPECT_TRUE(host->Get(o, "ModelBase", "Flag").i);
  std::memset(data + 9, 0, 3);

  host->Set(o, "ModelBase", "Count", ref::Value::Int(-5));
  int32_t count;
  // Count sits at the start of the instance data. Reading it from the raw bytes, not through Get,
  // checks the place and the width of what Set wrote, which a matching mistake in Set and Get
  // would hide.
  std::memcpy(&count, data, 4);
  EXPECT_EQ(count, -5);
  // Getter (object, param) and setter (object, param, value) with param 100.
  host->Set(o, "ModelBase", "Doubled", ref::Value::Int(300));
  // Setting 300 leaves Count at 200, which is 300 less the parameter. Reading then answers 500,
  // which is twice 200 plus the parameter. The test thus sees the parameter arrive in both
  // routines.
  EXPECT_EQ(host->Get(o, "ModelBase", "Count").i, 200);
  EXPECT_EQ(host->Get(o, "ModelBase", "Doubled").i, 500);
  host->UnlockObject(o);
  host->ClearMessages();
}

TEST_F(HostModel, CallsPassEveryTypeTheWayCdeclDoes) {
  Start();
  HostObject o = host->NewInstance("ModelBase");
  // The expected 31051 is 1 + 25 + 25 + 1000 + 30000, the five arguments weighted by 1, 10, 100,
  // 1000 and 10000. An argument read from the wrong stack slot, or with the wrong width, would
  // disturb the sum; a double takes two slots where the others take one. The types are in mixed
  // case and uneven spacing, which has to make no difference.
  EXPECT_EQ(Call(o, "ModelBase",
                 "Mix(a as integer,b as Double, c as SINGLE,d as boolean, e as color) as double",
                 {ref::Value::Int(1), ref::Value::Double(2.5), ref::Value::Single(0.25f),
                  ref::Value::Bool(true), ref::Value::Color(3)})
                .d,
            31051.0);
  EXPECT_EQ(Call(o, "ModelBase", "Half(x as single) as single", {ref::Value::Single(3.0f)}).d, 1.5);
  EXPECT_FALSE(Call(o, "ModelBase", "Low as boolean").i) << "0x100: only the low byte counts";
  EXPECT_TRUE(Call(o, "ModelBase", "LowSet as boolean").i);
  // The colour has its top bit set, so as a signed integer it is negative. The cast lets it be
  // compared with the unsigned constant.
  EXPECT_EQ(static_cast<uint32_t>(Call(o, "ModelBase", "Tint as color").i), 0xFF102030u);
  // Neither a module's method nor a global one has a receiver, so both get nil. They differ in the
  // owner: the module's name here, an empty name for the global method on the next line.
  EXPECT_EQ(Call(nullptr, "ModelModule", "Twice(n as integer) as integer", {ref::Value::Int(21)}).i, 42);
  EXPECT_EQ(Call(nullptr, "", "ModelTriple(x as double) as double", {ref::Value::Double(1.5)}).d, 4.5);

  ref::Value child = Call(o, "ModelBase", "Child as ModelDerived");
  EXPECT_EQ(host->ClassName(child.obj()), "ModelDerived");
  host->UnlockObject(child.obj());

  HostString old = host->NewString("old");
  std::vector<ref::Arg> args{ref::Arg::ByRef(ref::Value::String(old)),
                             ref::Arg::ByRef(ref::Value::Int(41)),
                             ref::Arg::ByRef(ref::Value::Double(1.25)),
                             ref::Arg::ByRef(ref::Value::Bool(false))};
  // Goes to the host directly, not through the fixture's Call, because the new values are read
  // from args afterwards.
  host->Call(o, "ModelBase",
             "Swap(byref s as string, byref n as integer, byref d as double, byref b as boolean)",
             args);
  // The routine dropped the variable's old string (its address may be reused).
  EXPECT_EQ(host->Live().strings, 1) << "old string still alive";
  EXPECT_EQ(Text(args[0].value), "swapped");
  EXPECT_EQ(args[1].value.i, 42);
  EXPECT_EQ(args[2].value.d, 2.5);
  EXPECT_TRUE(args[3].value.i);
  host->UnlockObject(o);
  host->ClearMessages();
}

TEST_F(HostModel, HostsBefore59ReadTwelveByteMethodRecords) {
  struct Case {
    double version;
    bool withoutVersionEntry;  // the plug-in then takes the host for an old one
    bool legacy;
  };
  // Both sides of the 5.9 boundary, then a late host with and without the version entry. In the
  // last case the number says 2012, yet the host has to read the short records, as that is what
  // the plug-in hands over.
  for (Case c : {Case{5.8, false, true}, Case{5.9, false, false}, Case{2012.0, false, false},
                 Case{2012.0, true, true}}) {
    ref::HostOptions options;
    options.version = c.version;
    if (c.withoutVersionEntry) options.without = {"REALGetRBVersion"};
    Start(options);
    std::string label = "version " + std::to_string(c.version) +
                        (c.withoutVersionEntry ? " without REALGetRBVersion" : "");
    const ref::Registration* base = host->FindClass("ModelBase");
    ASSERT_NE(base, nullptr) << label;
    ASSERT_EQ(base->methods.size(), 12u) << label;
    // The second record is the first whose place depends on the record size: it starts 12 bytes in
    // without the flags word and 16 bytes in with it. A host using the wrong size would read its
    // declaration from the wrong word.
    EXPECT_EQ(base->methods[1].declaration, "Half(x as single) as single") << label;
    // A missing flags word must show as absent, not as zero; the full records carry 4.
    for (const ref::MethodRecord& m : base->methods)
      EXPECT_EQ(m.flags, c.legacy ? std::nullopt : std::optional<uint32_t>(4))
          << label << ", " << m.declaration;
    HostObject o = host->NewInstance("ModelBase");
    EXPECT_EQ(Call(o, "ModelBase", "Half(x as single) as single", {ref::Value::Single(5.0f)}).d,
              2.5)
        << label;
    host->UnlockObject(o);
    host->ClearMessages();
    // Called by hand so that each round's leaks and errors are checked while its host still
    // exists. Start in the next round would otherwise drop that host unchecked.
    TearDown();
    host.reset();
  }
}

TEST_F(HostModel, SharedMethodsFromHost200604OnAndCalledWithoutAnObject) {
  // The last version without shared methods and the first with them. The literal is the same in
  // the list and in the comparisons, so both give the same double and >= holds exactly at the
  // boundary.
  for (double version : {2006.03, 2006.04}) {
    ref::HostOptions options;
    options.version = version;
    Start(options);
    const ref::Registration* base = host->FindClass("ModelBase");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->sharedMethods.size(), version >= 2006.04 ? 1u : 0u) << "version " << version;
    if (version >= 2006.04) {
      // A shared method is named with its class as owner but called with nil for the object. The
      // instance it answers carries one reference, which the test gives back.
      ref::Value made = Call(nullptr, "ModelBase", "Make(count as integer) as ModelBase",
                             {ref::Value::Int(12)});
      ASSERT_NE(made.obj(), nullptr);
      EXPECT_EQ(host->Get(made.obj(), "ModelBase", "Count").i, 12);
      host->UnlockObject(made.obj());
    }
    host->ClearMessages();
    TearDown();
    host.reset();
  }
}

TEST_F(HostModel, FaultsWithheldEntriesAndDebugMode) {
  ref::HostOptions options;
  options.without = {"REALConvertString"};
  options.debugMode = true;
  Start(options);
  HostObject o = host->NewInstance("ModelBase");
  HostString s = host->NewString("abc");
  // Loading the plug-in and running the constructor may have built strings already, so the test
  // compares with this count and does not expect a total.
  int builds = host->CallCount("REALBuildString");
  // Counted from here on: the first Echo succeeds, the second fails and the third succeeds again,
  // so the fault strikes once and does not stay.
  host->FailOn("REALBuildString", 2);
  EXPECT_EQ(Text(Call(o, "ModelBase", "Echo(s as string) as string", {ref::Value::String(s)})), "abc");
  EXPECT_EQ(Text(Call(o, "ModelBase", "Echo(s as string) as string", {ref::Value::String(s)})), "(nil)")
      << "the second REALBuildString was to fail";
  EXPECT_EQ(Text(Call(o, "ModelBase", "Echo(s as string) as string", {ref::Value::String(s)})), "abc");
  EXPECT_EQ(host->Resolve("REALConvertString"), nullptr);
  // With the entry withheld the plug-in holds no address for it and has to answer nil instead of
  // calling it.
  EXPECT_EQ(Call(o, "ModelBase", "Convert(s as string, encoding as integer) as string",
                 {ref::Value::String(s), ref::Value::Int(kEncodingUTF16)}).str(),
            nullptr);
  EXPECT_TRUE(Call(o, "ModelBase", "InDebug as boolean").i);
  // Three Echo calls, three builds: the one made to fail is counted as well, and neither Convert
  // nor InDebug adds any.
  EXPECT_EQ(host->CallCount("REALBuildString") - builds, 3);
  host->UnlockString(s);
  host->UnlockObject(o);
  host->ClearMessages();
}

// A plug-in asking for more than the host can hold gets nil, as from any
// failing entry; the process goes on and nothing is left live.
TEST_F(HostModel, AnEntryOutOfMemoryAnswersNil) {
  Start();
  auto build = reinterpret_cast<HostString (*)(const char*, int32_t)>(
      host->Resolve("REALBuildString"));
  ASSERT_NE(build, nullptr);
  const char text[] = "abc";
  // The length is 16 bytes short of 2 GiB, while the text has four bytes with its terminator. The
  // host must find that it cannot get the memory before it copies anything, or it would read far
  // past the end of the text.
  EXPECT_EQ(build(text, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(host->Live(), ref::LiveCounts{});
}

// Misuse repeated in a loop is noted up to a bound and then said to go on,
// so the host's notes cannot grow with a run's length; each entry call is
// still counted.
TEST_F(HostModel, RepeatedMisuseIsNotedUpToABound) {
  Start();
  auto unlock = reinterpret_cast<void (*)(HostObject)>(host->Resolve("REALUnlockObject"));
  ASSERT_NE(unlock, nullptr);
  // The address of a local is readable memory but no object of the host, so the host has to
  // recognise its objects by its own books and not by looking at what the pointer leads to.
  int bogus = 0;
  const int before = host->CallCount("REALUnlockObject");
  for (int i = 0; i < 20000; ++i) unlock(reinterpret_cast<HostObject>(&bogus));
  EXPECT_EQ(host->CallCount("REALUnlockObject") - before, 20000);
  // 1000 notes and the closing one make 1001. Index 999 is thus the last ordinary note, with the
  // same text as the first because the misuse is the same, and the closing one comes after it.
  ASSERT_EQ(host->Errors().size(), 1001u);
  EXPECT_EQ(host->Errors()[999], host->Errors()[0]);
  EXPECT_EQ(host->Errors().back(),
            "more misuse than the host keeps (1000 notes): the rest is not noted");
  host->ClearErrors();
  // Clearing the notes also starts the bound afresh: the next misuse is noted in full and does not
  // vanish behind the closing note.
  unlock(reinterpret_cast<HostObject>(&bogus));
  EXPECT_EQ(host->Errors().size(), 1u) << "noted again once the notes were read";
  host->ClearErrors();
}

// A REALPluginMain that calls the host more often than the log keeps: the
// log holds the first 1,048,576 of its 1,100,002 calls in order, the counts
// hold them all, the host says what it left out, and the load goes through.
TEST(HostLoad, TheLogOfALoadIsBounded) {
  ref::Host host;
  ASSERT_TRUE(host.Load(ref::WindowsPath(TEST_PLUGIN_DIR "/chatty_plugin.dll")));
  EXPECT_EQ(host.CallCount("REALInDebugMode"), 1100000);
  // The calls are RegisterPluginVersion, 1,100,000 questions and the registration of one method,
  // 1,100,002 together. Less the 1,048,576 kept, that leaves the 51,426 named in the note below.
  EXPECT_EQ(host.CallLogSize(), 1048576u);
  std::vector<std::string> log = host.CallLog();
  ASSERT_EQ(log.size(), 1048576u);
  EXPECT_EQ(log.front(), "RegisterPluginVersion");
  // The log is full long before the loop ends, so its last entry is one of the questions. The
  // registration that follows the loop is among the calls left out, which is why the method is
  // looked up separately at the end.
  EXPECT_EQ(log.back(), "REALInDebugMode");
  EXPECT_EQ(host.Errors(), std::vector<std::string>{
                               "REALPluginMain made 51426 more host calls than the call log "
                               "keeps (1048576)"});
  EXPECT_NE(host.FindMethod("", "ChattyZeroXKZ as integer"), nullptr) << "registered all the same";
}

TEST_F(HostModel, AccountingSeesLeaksAndMisuse) {
  Start();
  HostObject o = host->NewInstance("ModelBase");
  ref::Value child = Call(o, "ModelBase", "Child as ModelDerived");
  host->UnlockObject(o);
  // The child came back as a result with a reference of its own, so it outlives the object that
  // made it and goes only with the unlock below.
  EXPECT_EQ(host->Live().objects, 1) << "the child is still referenced";
  host->UnlockObject(child.obj());
  EXPECT_EQ(host->Live().objects, 0);
  int bogus = 0;
  host->UnlockObject(reinterpret_cast<HostObject>(&bogus));
  EXPECT_EQ(host->Errors().size(), 1u) << "dropping an unknown object is noticed";
  host->ClearErrors();

  o = host->NewInstance("ModelBase");
  // Changes the record of Low inside the loaded plug-in. The host compares the record with what
  // was registered before each call, so the change is noted at the next call of Low, not here.
  Call(o, "ModelBase", "Tamper");
  EXPECT_FALSE(Call(o, "ModelBase", "Low as boolean").i) << "called through a changed record";
  ASSERT_EQ(host->Errors().size(), 1u);
  EXPECT_EQ(host->Errors()[0], "the record of \"Low as boolean\" changed after registration");
  host->ClearErrors();
  host->UnlockObject(o);
  // The next host loads the DLL afresh, records as shipped.
  Start();
  // The changed record lay in the DLL's own memory. Had the DLL stayed loaded when the first host
  // went, the change would still be there and this call would note an error again.
  o = host->NewInstance("ModelBase");
  EXPECT_FALSE(Call(o, "ModelBase", "Low as boolean").i);
  EXPECT_TRUE(host->Errors().empty()) << "the DLL was not unloaded with its host";
  host->UnlockObject(o);
  host->ClearMessages();
}

TEST(HostAccounting, ALockLeftOpenStaysCountedAfterItsPictureWent) {
  // No fixture here: the lock is left open on purpose, and TearDown would count it as a failure.
  ref::Host host;
  std::string error;
  ASSERT_TRUE(host.Load(ref::WindowsPath(kPlugin), &error)) << error;
  HostPicture p = host.NewPicture(2, 2);
  std::vector<ref::Arg> none;
  EXPECT_TRUE(host.Call(p, "Picture", "LeakLockXKZ as boolean", none).i);
  EXPECT_EQ(host.LockCount(p), 1);
  host.UnlockObject(p);
  // The third count is the open lock. The picture itself is gone, so the first two are zero, but
  // the lock must not vanish from the books along with it.
  EXPECT_EQ(host.Live(), (ref::LiveCounts{0, 0, 1}));
  EXPECT_EQ(host.Errors().size(), 1u) << "the picture went away locked";
}

TEST_F(HostModel, PicturesAreDibSectionsInFourFormats) {
  struct Case {
    ref::PictureFormat format;
    const char* described;  // kind, bits per pixel, width, height, row bytes
  };
  // Row bytes are rounded up to a multiple of four, as in any DIB: five 24-bit pixels take 15
  // bytes and so a row of 16, five 32-bit ones take exactly 20. An opaque picture gives no
  // description, so its text is nil.
  const Case cases[] = {
      {ref::PictureFormat::Bits32, "7 32 5 3 20 bits"},
      {ref::PictureFormat::Bits24, "7 24 5 3 16 bits"},
      {ref::PictureFormat::Kind5, "5 32 5 3 20 bits"},
      {ref::PictureFormat::Opaque, "(nil)"},
  };
  Start();
  for (const Case& c : cases) {
    HostPicture p = host->NewPicture(5, 3, c.format);
    EXPECT_EQ(Text(Call(p, "Picture", "DescribeXKZ as string")), c.described)
        << "format " << static_cast<int>(c.format);
    // Describing a picture locks it for a while; a count above zero would mean the lock was not
    // given back.
    EXPECT_EQ(host->LockCount(p), 0);
    // Width and Height are answered in every format, the opaque one included, though it has no
    // description to read them from. Depth is the name that gets -1.
    for (auto [name, value] : {std::pair<const char*, int>{"Width", 5}, {"Height", 3}, {"Depth", -1}}) {
      HostString n = host->NewString(name);
      EXPECT_EQ(Call(p, "Picture", "DimensionXKZ(name as string) as integer",
                     {ref::Value::String(n)}).i, value)
          << name << " of format " << static_cast<int>(c.format);
      host->UnlockString(n);
    }
    host->UnlockObject(p);
  }
}

// Every stored byte of a new picture is zero, row ends included, also where
// the picture made just before it of the same size held other bytes.
TEST_F(HostModel, NewPicturesAreZeroInEveryStoredByte) {
  Start();
  // Both widths leave padding in 24 bits: 5 pixels take 15 of 16 bytes and 1001 take 3003 of 3004.
  // The loop runs over RowBytes, so that padding is checked too.
  for (ref::PictureFormat format : {ref::PictureFormat::Bits32, ref::PictureFormat::Bits24})
    for (auto [width, height] : {std::pair{5, 3}, std::pair{1001, 700}})
      for (int round = 1; round <= 2; ++round) {
        HostPicture p = host->NewPicture(width, height, format);
        ASSERT_NE(p, nullptr);
        int nonzero = 0;
        for (int r = 0; r < height; ++r) {
          uint8_t* row = host->StoredRow(p, r);
          for (int i = 0; i < host->RowBytes(p); ++i) {
            // The byte is counted before it is overwritten. The second round asks for the same
            // size right after the first picture went, so memory handed out again without clearing
            // would show up as 0xFF.
            nonzero += row[i] != 0;
            row[i] = 0xFF;  // what the next new picture must not show
          }
        }
        EXPECT_EQ(nonzero, 0) << "format " << static_cast<int>(format) << ", " << width << "x"
                              << height << ", picture " << round;
        host->UnlockObject(p);
      }
}

// Pixel (x, y) counted from the top-left, as the host language counts.
uint32_t TopLeft(ref::Host& host, HostPicture p, int x, int y) {
  // Rows are stored from the bottom up: in a picture 3 high, y = 0 at the top is stored row 2.
  return host.StoredPixel(p, x, host.PictureHeight(p) - 1 - y);
}

TEST_F(HostModel, DrawPictureCopiesScalesAndClipsFromTheTopLeft) {
  struct Case {
    const char* what;
    int width, height;                      // of the new picture
    int x, y, dw, dh, sx, sy, sw, sh;       // DrawPicture's rectangles
    // Plain function pointers, which the lambdas in the table convert to because they capture
    // nothing. They state the expected mapping apart from the host's own arithmetic.
    int (*sourceX)(int), (*sourceY)(int);  // source pixel of each drawn pixel, -1 for none
  };
  // When doubled, target column 5 shows source column 5 / 2 = 2. When moved by one, column 0 maps
  // to -1 and stays undrawn. In the last row the source rectangle is 6 by 5 on a picture of 4 by
  // 3, so what lies outside the source is left alone and not stretched.
  const Case cases[] = {
      {"whole picture", 4, 3, 0, 0, 4, 3, 0, 0, 4, 3, [](int x) { return x; },
       [](int y) { return y; }},
      {"moved by (1, 1), clipped", 4, 3, 1, 1, 4, 3, 0, 0, 4, 3,
       [](int x) { return x - 1; }, [](int y) { return y - 1; }},
      {"doubled", 8, 6, 0, 0, 8, 6, 0, 0, 4, 3, [](int x) { return x / 2; },
       [](int y) { return y / 2; }},
      {"source rectangle", 2, 2, 0, 0, 2, 2, 2, 1, 2, 2, [](int x) { return x + 2; },
       [](int y) { return y + 1; }},
      {"larger target, unscaled", 6, 5, 0, 0, 6, 5, 0, 0, 6, 5,
       [](int x) { return x < 4 ? x : -1; }, [](int y) { return y < 3 ? y : -1; }},
  };
  Start();
  // Every source pixel gets a value of its own that names its place: the one at x = 2, y = 1 from
  // the top holds 0xA0000012. None is zero, so a drawn pixel cannot be taken for an untouched one.
  HostPicture source = host->NewPicture(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      host->SetStoredPixel(source, x, 2 - y, 0xA0000000u | (y << 4) | x);
  for (const Case& c : cases) {
    ref::Value out = Call(source, "Picture",
                          "DrawIntoXKZ(width as integer, height as integer, x as integer, y as "
                          "integer, dw as integer, dh as integer, sx as integer, sy as integer, "
                          "sw as integer, sh as integer) as picture",
                          {ref::Value::Int(c.width), ref::Value::Int(c.height), ref::Value::Int(c.x),
                           ref::Value::Int(c.y), ref::Value::Int(c.dw), ref::Value::Int(c.dh),
                           ref::Value::Int(c.sx), ref::Value::Int(c.sy), ref::Value::Int(c.sw),
                           ref::Value::Int(c.sh)});
    ASSERT_NE(out.obj(), nullptr) << c.what;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        int fx = c.sourceX(x), fy = c.sourceY(y);
        uint32_t expected = fx >= 0 && fy >= 0 ? TopLeft(*host, source, fx, fy) : 0;
        EXPECT_EQ(TopLeft(*host, out.obj(), x, y), expected)
            << c.what << ": pixel (" << x << ", " << y << ") from the top left";
      }
    host->UnlockObject(out.obj());
  }
  host->UnlockObject(source);
}

// The whole of a picture drawn onto a new one of its size, for every pair of
// layouts: as the whole rectangle, and as one a pixel larger each way that is
// clipped to the same pixels. Either way each pixel is the source's, widened
// or narrowed to the new picture's depth, and the end of a 24-bit row stays
// zero.
TEST_F(HostModel, DrawingAWholePictureCopiesEachPixelInEveryLayout) {
  struct Layout {
    ref::PictureFormat source;
    int depth;  // of the new picture
  };
  const Layout layouts[] = {
      {ref::PictureFormat::Bits32, 32}, {ref::PictureFormat::Kind5, 32},
      {ref::PictureFormat::Bits24, 24}, {ref::PictureFormat::Bits24, 32},
      {ref::PictureFormat::Bits32, 24},
  };
  auto Int = [](int v) { return ref::Value::Int(v); };
  Start();
  // 24-bit rows of 5 pixels end in a byte of padding, rows of 4 in none.
  for (auto [width, height] : {std::pair{5, 3}, std::pair{4, 3}})
    for (const Layout& l : layouts) {
      HostPicture source = host->NewPicture(width, height, l.source);
      // The fill below never wraps in its byte: the largest value, in the last byte of row 2 with
      // five 32-bit pixels, is 2 * 64 + 19 * 3 + 1 = 186.
      const int sourceBytes = l.source == ref::PictureFormat::Bits24 ? 3 : 4;
      // No stored byte zero or equal to its neighbours, row ends included.
      for (int r = 0; r < height; ++r)
        for (int i = 0; i < host->RowBytes(source); ++i)
          host->StoredRow(source, r)[i] = static_cast<uint8_t>(r * 64 + i * 3 + 1);
      // The larger round widens both rectangles alike, 5 by 3 to 6 by 4, so the scale stays one to
      // one and just the overhang is cut off.
      for (int grow : {0, 1}) {
        const int w = width + grow, h = height + grow;
        ref::Value out = Call(source, "Picture",
                              "DrawIntoDepthXKZ(depth as integer, width as integer, height as "
                              "integer, x as integer, y as integer, dw as integer, dh as integer, "
                              "sx as integer, sy as integer, sw as integer, sh as integer) as "
                              "picture",
                              {Int(l.depth), Int(width), Int(height), Int(0), Int(0), Int(w),
                               Int(h), Int(0), Int(0), Int(w), Int(h)});
        ASSERT_NE(out.obj(), nullptr);
        const int depthBytes = l.depth / 8;
        for (int r = 0; r < height; ++r) {
          const uint8_t* from = host->StoredRow(source, r);
          const uint8_t* to = host->StoredRow(out.obj(), r);
          for (int i = 0; i < host->RowBytes(out.obj()); ++i) {
            // Splits the byte's position into pixel and byte within the pixel. In a 24-bit row of
            // 5 pixels, byte 15 gives x = 5, past the width, so the padding must be zero. Drawing
            // 24 onto 32 bits, b = 3 has no source byte and must be zero; drawing 32 onto 24, b
            // stops at 2 and the source's fourth byte is dropped.
            int x = i / depthBytes, b = i % depthBytes;
            uint8_t expected = x < width && b < sourceBytes ? from[x * sourceBytes + b] : 0;
            EXPECT_EQ(to[i], expected)
                << "format " << static_cast<int>(l.source) << " onto depth " << l.depth << ", "
                << width << "x" << height << (grow ? " clipped" : " whole") << ": stored row "
                << r << ", byte " << i;
          }
        }
        host->UnlockObject(out.obj());
      }
      host->UnlockObject(source);
    }
}

TEST_F(HostModel, WindowsAndFolderItems) {
  struct Case {
    ref::WindowKind kind;
    int32_t handle;  // 1: a real window; 0: none; -1: cannot be read
  };
  Start();
  for (Case c : {Case{ref::WindowKind::Native, 1}, Case{ref::WindowKind::NoNativeWindow, 0},
                 Case{ref::WindowKind::UnreadableHandle, -1}}) {
    HostWindow w = host->NewWindow(c.kind);
    EXPECT_EQ(Call(w, "window", "HandleXKZ as integer").i, c.handle)
        << "window kind " << static_cast<int>(c.kind);
    // The host's own view has two answers where the plug-in's has three: it gives null both for a
    // window without a handle and for one whose handle cannot be read.
    EXPECT_EQ(host->WindowHandle(w) != nullptr, c.kind == ref::WindowKind::Native);
    host->UnlockObject(w);
  }
  HostFolderItem f = host->NewFolderItem("C:\\Some Folder\\file.txt");
  ref::Value path = Call(f, "folderitem", "PathXKZ as string");
  EXPECT_EQ(host->Encoding(path.str()), kEncodingUTF8);
  EXPECT_EQ(Text(path), "C:\\Some Folder\\file.txt");
  host->UnlockObject(f);
}

TEST(HostLoad, MalformedRecordsAreRefusedWithTheRecordNamed) {
  struct Case {
    const char* dll;
    const char* message;
  };
  // Methods and records are counted from 1 in these messages. Where there is no name to quote, as
  // in the rows with "record 2", the position of the record stands in for it.
  const Case cases[] = {
      {"badrecord_nodeclaration", "PluginRegisterClass \"BadXKZ\": method 2 has no declaration text"},
      {"badrecord_nolist", "PluginRegisterClass \"BadXKZ\": 3 methods but no method list"},
      {"badrecord_nopropertylist", "PluginRegisterClass \"BadXKZ\": 2 properties but no property list"},
      {"badrecord_unreadable",
       "PluginRegisterClass \"BadXKZ\": method 1 \"Broken(x integer) as integer\" cannot be read"},
      {"badrecord_noname", "PluginRegisterClass record 2 has no class name"},
      {"badrecord_nosuper", "PluginRegisterClass \"BadXKZ\": superclass \"MissingXKZ\" is not registered"},
      {"badrecord_globalnodeclaration", "PluginRegisterMethod record 2: method 1 has no declaration text"},
  };
  for (const Case& c : cases) {
    ref::Host host;
    std::string error;
    std::string dll = std::string(c.dll) + ".dll";
    EXPECT_FALSE(host.Load(ref::WindowsPath(TEST_PLUGIN_DIR "/" + dll), &error)) << dll;
    // rfind with position 0 looks at the start alone, so the message has to begin with the file
    // name; the detail may stand anywhere after it.
    EXPECT_EQ(error.rfind(dll + ": ", 0), 0u) << dll << " gave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << dll << " gave: " << error;
    // A refused load does not take back what was registered before the bad record.
    EXPECT_NE(host.FindClass("GoodXKZ"), nullptr) << dll << ": the sound record before it";
  }
}

TEST(HostLoad, ASuperclassIsFoundAmongTheClassesOfEveryLoadedPlugin) {
  const std::string sub = ref::WindowsPath(TEST_PLUGIN_DIR "/host_model_subclass_plugin.dll");
  std::string error;
  {
    // The braces end this host before the next one is made, so the two never exist together.
    ref::Host alone;
    EXPECT_FALSE(alone.Load(sub, &error));
    EXPECT_NE(error.find("superclass \"ModelBase\" is not registered"), std::string::npos) << error;
  }
  ref::Host host;
  // The order matters: a superclass is looked up when the subclass registers, so the plug-in with
  // ModelBase has to be loaded first.
  ASSERT_TRUE(host.Load(ref::WindowsPath(kPlugin), &error)) << error;
  ASSERT_TRUE(host.Load(sub, &error)) << error;
  const ref::Registration* base = host.FindClass("ModelBase");
  const ref::Registration* derived = host.FindClass("ModelSub");
  ASSERT_TRUE(base && derived);
  EXPECT_EQ(derived->plugin, "host_model_subclass_plugin.dll");
  EXPECT_GE(derived->dataOffset, base->dataOffset + base->dataSize);
  HostObject o = host.NewInstance("ModelSub");
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"ModelBase constructor", "ModelSub constructor"}));
  EXPECT_EQ(host.Get(o, "ModelSub", "Count").i, 7) << "inherited from the other plug-in's class";
  EXPECT_EQ(host.Get(o, "ModelSub", "Own").i, 99);
  host.UnlockObject(o);
  EXPECT_EQ(host.Live(), ref::LiveCounts());
  EXPECT_TRUE(host.Errors().empty());
}

TEST(HostLoad, MissingFilesAndEntryPointsAreReported) {
  ref::Host host;
  std::string error;
  EXPECT_FALSE(host.Load(ref::WindowsPath(PLUGIN_DIR "/nothing-here.dll"), &error));
  EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
  // A DLL that exists and loads but is no plug-in, which sets this failure apart from the missing
  // file above. The message gives the file name without its folder.
  EXPECT_FALSE(host.Load("C:\\windows\\system32\\kernel32.dll", &error));
  EXPECT_EQ(error, "kernel32.dll has no REALPluginMain");
}

}  // namespace
