// The one walk over a plug-in's members that probe, check and the page
// writer share: its order, what each member is called, and which have a
// receiver. A slip here renames findings or calls members without the object
// they expect.
#include <gtest/gtest.h>

#include "host/files.h"
#include "host/host.h"
#include "host/members.h"

namespace {

// One line a member: where it is, then "receiver" or "none".
std::vector<std::string> Walk(const std::vector<ref::Member>& members) {
  std::vector<std::string> lines;
  for (const ref::Member& m : members)
    lines.push_back(m.Where() + (m.HasReceiver() ? " | receiver" : " | none") +
                    (m.shared ? " | shared" : ""));
  return lines;
}

TEST(Members, EveryRegistrationInTheOrderReceivedEachInOneOrder) {
  ref::Host host;
  std::string error;
  ASSERT_TRUE(host.Load(ref::WindowsPath(TEST_PLUGIN_DIR "/host_model_plugin.dll"), &error))
      << error;
  std::vector<std::string> walk = Walk(ref::CallableMembersOf(host.Registrations(), 1));
  ASSERT_GE(walk.size(), 24u);
  // The class: properties, methods, then shared methods, which have no receiver.
  EXPECT_EQ(walk[0], "ModelBase.Count | receiver");
  EXPECT_EQ(walk[3], "ModelBase.Other | receiver");
  EXPECT_EQ(walk[5], "ModelBase.Mix(a as integer,b as Double, c as SINGLE,d as boolean, e as "
                     "color) as double | receiver");
  const std::vector<std::string> later = {
      "ModelBase.Make(count as integer) as ModelBase | none | shared",
      "ModelDerived.Scale | receiver",
      "ModelDerived.Ratio as double | receiver",
      "Picture.DescribeXKZ as string | receiver",
      "window.HandleXKZ as integer | receiver",
      "folderitem.PathXKZ as string | receiver",
      "ModelModule.Twice(n as integer) as integer | none",
      "ModelTriple(x as double) as double | none",  // a global method has no owner
  };
  size_t at = 0;
  for (const std::string& want : later) {
    while (at < walk.size() && walk[at] != want) ++at;
    EXPECT_LT(at, walk.size()) << "not found in order: " << want;
  }
  // Another load's registrations are not walked.
  EXPECT_TRUE(ref::CallableMembersOf(host.Registrations(), 2).empty());
}

TEST(Members, OwnerNamesLabelsAndNames) {
  ref::Registration global;
  global.kind = ref::RegistrationKind::Method;
  global.name = "ModelTriple";
  global.methods.push_back(ref::MethodRecord{});
  global.methods[0].declaration = "ModelTriple(x as double) as double";
  global.methods[0].parsed.name = "ModelTriple";
  EXPECT_EQ(ref::OwnerName(global), "");

  ref::Registration cls;
  cls.kind = ref::RegistrationKind::Class;
  cls.name = "Timer";
  cls.events.push_back(ref::EventRecord{"Action(code as integer)", {}});
  cls.events[0].parsed.name = "Action";
  cls.properties.push_back(ref::PropertyRecord{});
  cls.properties[0].name = "Period";
  std::vector<ref::Member> members = ref::MembersOf(cls);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].Where(), "Timer.Period");
  EXPECT_EQ(members[1].Where(), "Timer.event Action(code as integer)");
  EXPECT_EQ(members[1].Name(), "Action");
  EXPECT_FALSE(members[1].HasReceiver()) << "an event is not called";
  EXPECT_TRUE(ref::CallableMembersOf({cls}, 0).size() == 1) << "events are not callable";
  EXPECT_EQ(ref::MembersOf(global)[0].Where(), "ModelTriple(x as double) as double");
}

}  // namespace
