/*
 * Builds object trees from JSON scenes and templates, and checks the order of component hooks, the
 * wording of failures and the limits on depth and object count. The fixture registers small
 * components, some of which append to the global g_hooks, so a test can compare the exact hook
 * order or show that no hook ran. Successful loads read assets below BK_FIXTURES, while failures
 * come from a table of short files that one parameterised test writes to a temporary folder. The
 * closing tests skip Resources: they parse and build documents directly, or pass raw bytes to the
 * fuzzing entry point.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/io/scene_loader.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/fuzz/inputs/scene_loader_input.h"

namespace engine {
namespace {

using test::StderrLinesOf;
using test::TempFolder;
using test::WriteFile;

// Shared by all tests in the process, so Loader's constructor must clear it or entries would leak
// from one test into the next.
std::vector<std::string> g_hooks;  // what the fixture components saw, in order

class Label : public Component {
 public:
  // The keys read here are the ones a Label accepts in JSON. Any other key, such as "txt" in the
  // UnknownComponentField case, makes the load fail.
  void ReadFields(FieldReader& reader) {
    reader.Read("text", text);
    reader.Read("color", color);
  }
  std::string text;
  Color color;

 protected:
  // Records the full path, which also shows that the object already hangs in its final place when
  // the hook runs.
  void OnCreated() override { g_hooks.push_back("created label " + gameObject().Path()); }
};

// Checks in OnCreated what a hook may rely on: the fields of components listed after it on
// its object, and the children named by "needs".
class Probe : public Component {
 public:
  void ReadFields(FieldReader& reader) {
    reader.Read("needs", needs_);
    bool fail = false;
    // Fails only when the key is present and true. The component gives just the reason; the loader
    // puts the object path and type in front, as in "root: Probe: asked to fail".
    if (reader.Read("fail", fail) && fail) reader.Error("asked to fail");
  }

 protected:
  void OnCreated() override {
    // Label may be listed after Probe, so finding its text here means that all components were
    // made and filled before the first hook.
    const Label* label = GetComponent<Label>();
    g_hooks.push_back("created probe " + gameObject().Path() +
                      " label=" + (label ? label->text : "none") +
                      " needs=" + (gameObject().Find(needs_) ? "found" : "missing"));
  }

 private:
  std::string needs_;
};

class Thrower : public Component {
 public:
  // Throws instead of calling reader.Error, to check that the loader turns an exception into an
  // ordinary error line carrying its what() text.
  void ReadFields(FieldReader&) { throw std::runtime_error("bad data"); }
};

class Loader : public testing::Test {
 protected:
  // The registered strings are the values that "type" takes in the JSON. Resources receives only
  // the engine, so the registry has to reach it through Provide.
  Loader() {
    g_hooks.clear();
    auto registry = std::make_shared<ComponentRegistry>();
    registry->Register<Label>("Label");
    registry->Register<Probe>("Probe");
    registry->Register<Thrower>("Thrower");
    // Registers a factory directly rather than a class. It returns a null pointer, which the
    // loader must report instead of attaching.
    registry->Register("Nothing", [](FieldReader&) { return std::shared_ptr<Component>(); });
    engine_.Provide(registry);
  }

  Engine engine_;
};

TEST_F(Loader, SceneWithNestedTemplatesBuildsBeforeAnyHookRuns) {
  Resources resources(engine_, std::filesystem::path(BK_FIXTURES) / "loader/assets");
  engine_.SetBuildList({"SceneTest"});
  // The builder refers to the local resources, while engine_ outlives the test body, so scenes may
  // be loaded only while that local exists.
  engine_.SetSceneBuilder(
      [&](Engine& e, const std::string& name) { return resources.LoadScene(e, name); });
  std::vector<std::string> lines;
  bool loaded = false;
  lines = StderrLinesOf([&] { loaded = engine_.LoadSceneNow("SceneTest"); });
  ASSERT_TRUE(loaded);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(lines.empty()) << lines.front();

  // Tree order; the inactive can1 has created nothing yet.
  EXPECT_EQ(g_hooks, (std::vector<std::string>{
                         "created probe SceneTest label=root needs=found",
                         "created label SceneTest",
                         "created label SceneTest/ui/btn_food",
                         "created probe SceneTest/ui/can label=can needs=found",
                         "created label SceneTest/ui/can",
                         // the lid's label is disabled: created still runs, as the object is active
                         "created label SceneTest/ui/can/lid",
                     }));

  const GameObject* can1 = engine_.Find("SceneTest/ui/can1");
  ASSERT_NE(can1, nullptr);
  EXPECT_FALSE(can1->activeSelf());
  EXPECT_EQ(can1->localPosition, (Vec3{10, 20, 7}));  // two numbers keep the template's z
  EXPECT_EQ(can1->localScale, (Vec3{1, 1, 3}));
  // Inactive objects are built in full, children included; only their hooks wait.
  ASSERT_NE(engine_.Find("SceneTest/ui/can1/lid"), nullptr);

  const GameObject* can = engine_.Find("SceneTest/ui/can");
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->localPosition, (Vec3{30, 40, 5}));
  EXPECT_EQ(can->localScale, (Vec3{2, 2, 3}));
  EXPECT_EQ(can->localRotation, 90);
  EXPECT_EQ(can->GetComponent<Label>()->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(engine_.Find("SceneTest/ui")->localPosition, (Vec3{1, 2, 0}));

  const Label* lid = engine_.Find("SceneTest/ui/can/lid")->GetComponent<Label>();
  ASSERT_NE(lid, nullptr);
  // A disabled component still has its fields read, as the text below shows.
  EXPECT_FALSE(lid->enabled());
  EXPECT_EQ(lid->text, "lid");
}

// A clone is the template built again with the original's name, active state and transform;
// an inactive one runs no hook until it is switched on. Objects of the scene file itself have
// no template to build.
TEST_F(Loader, CloneBuildsTheOriginalsTemplateAgain) {
  Resources resources(engine_, std::filesystem::path(BK_FIXTURES) / "loader/assets");
  engine_.SetBuildList({"SceneTest"});
  engine_.SetSceneBuilder(
      [&](Engine& e, const std::string& name) { return resources.LoadScene(e, name); });
  ASSERT_TRUE(engine_.LoadSceneNow("SceneTest"));
  const GameObject* original = engine_.Find("SceneTest/ui/can1");
  ASSERT_NE(original, nullptr);
  GameObject* shelf = engine_.CreateObject("shelf");
  // Drops the entries from the scene load, so that what follows comes from the clone alone.
  g_hooks.clear();

  GameObject* copy = resources.Clone(*original, shelf);
  ASSERT_NE(copy, nullptr);
  // The name comes from the original, can1, and not from the template, whose own name is can.
  EXPECT_EQ(copy->Path(), "shelf/can1");
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(copy->localPosition, original->localPosition);
  EXPECT_EQ(copy->localScale, original->localScale);
  EXPECT_NE(copy->Find("lid"), nullptr);
  EXPECT_TRUE(g_hooks.empty());
  // Activation runs the hooks that were held back. The probe then finds the child it needs, so the
  // subtree was complete beforehand.
  copy->SetActive(true);
  ASSERT_FALSE(g_hooks.empty());
  EXPECT_EQ(g_hooks.front(), "created probe shelf/can1 label=can needs=found");

  const auto lines = StderrLinesOf(
      [&] { EXPECT_EQ(resources.Clone(*engine_.Find("SceneTest/ui"), shelf), nullptr); });
  EXPECT_EQ(lines,
            (std::vector<std::string>{"loader: cannot clone 'ui': not built from a template"}));
  // Only the first copy is there: the refused clone left nothing behind under shelf.
  EXPECT_EQ(shelf->childCount(), 1u);
}

TEST_F(Loader, InstantiateAttachesUnderTheParentAsLastChild) {
  Resources resources(engine_, std::filesystem::path(BK_FIXTURES) / "loader/assets");
  GameObject* shelf = engine_.CreateObject("shelf");
  engine_.CreateObject("first", shelf);
  GameObject* can = resources.Instantiate("Prefabs/can", shelf);
  ASSERT_NE(can, nullptr);
  EXPECT_EQ(can->Path(), "shelf/can");
  // "first" already holds index 0, so a template added at the end gets index 1.
  EXPECT_EQ(can->siblingIndex(), 1);
  EXPECT_TRUE(can->activeInHierarchy());
  EXPECT_EQ(g_hooks.front(), "created probe shelf/can label=can needs=found");
}

struct ErrorCase {
  // Becomes the suffix of the test name, so it must be unique and use only letters, digits or
  // underscores.
  const char* name;
  std::map<std::string, std::string> files;  // under the asset root
  const char* load;                          // "Scene:<name>" or a template path
  std::vector<std::string> expected;         // all in the one error line
};

// Lets the test framework print a case by its name in reports instead of dumping its raw bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << c.name;
}

class LoaderErrors : public Loader, public testing::WithParamInterface<ErrorCase> {};

// Opens a root object and its children array, so each case that uses it must end with "]}". It
// must stay above kErrorCases, because globals in one file are initialised from top to bottom.
const std::string kChild = R"({"name": "root", "children": [)";

// Messages give the file, the object path and then the reason. A child without a usable name
// appears by its index, so the second child in MissingName is root/#1. A cycle is reported where
// the repeated reference stands: in LongerCycle, P/a pulls in b, b pulls in c, and c's child x
// asks for P/a again, which gives root/b/c/x and the chain P/a -> P/b -> P/c -> P/a.
const ErrorCase kErrorCases[] = {
    {"MissingFile", {}, "Prefabs/nope", {"Prefabs/nope.json", "cannot read"}},
    {"MissingNestedTemplate",
     {{"Resources/P/a.json", kChild + R"({"template": "P/gone", "name": "slot"}]})"}},
     "P/a",
     {"P/a.json: root/slot: template 'P/gone': ", "P/gone.json: cannot read"}},
    {"MalformedJson",
     {{"Resources/P/a.json", "{\n  \"name\": \"root\",\n  \"active\": tru\n}"}},
     "P/a",
     {"P/a.json", "line 3, column"}},
    {"MalformedScene", {{"Scenes/Bad.json", "{\"name\": "}}, "Scene:Bad", {"Scenes/Bad.json"}},
    {"UnknownComponentType",
     {{"Scenes/S.json",
       kChild + R"({"name": "btn", "components": [{"type": "Label"}, {"type": "Buton"}]}]})"}},
     "Scene:S",
     {"Scenes/S.json: root/btn: unknown component type 'Buton'"}},
    {"UnknownComponentField",
     {{"Resources/P/a.json", R"({"name": "root", "components": [{"type": "Label", "txt": "x"}]})"}},
     "P/a",
     {"P/a.json: root: Label: unknown field 'txt'"}},
    {"WrongFieldType",
     {{"Resources/P/a.json", R"({"name": "root", "components": [{"type": "Label", "text": 5}]})"}},
     "P/a",
     {"P/a.json: root: Label: field 'text': expected a string, got 5"}},
    {"ComponentWithoutType",
     {{"Resources/P/a.json", R"({"name": "root", "components": [{"text": "x"}]})"}},
     "P/a",
     {"root: component #0: needs a \"type\" string"}},
    {"ErrorFromComponent",
     {{"Resources/P/a.json",
       R"({"name": "root", "components": [{"type": "Probe", "fail": true}]})"}},
     "P/a",
     {"root: Probe: asked to fail"}},
    {"ThrowingComponent",
     {{"Resources/P/a.json", R"({"name": "root", "components": [{"type": "Thrower"}]})"}},
     "P/a",
     {"root: Thrower: could not be made: bad data"}},
    {"FactoryMakesNothing",
     {{"Resources/P/a.json", R"({"name": "root", "components": [{"type": "Nothing"}]})"}},
     "P/a",
     {"root: Nothing: could not be made"}},
    {"UnknownObjectKey",
     {{"Resources/P/a.json", kChild + R"({"name": "a", "colour": 1}]})"}},
     "P/a",
     {"P/a.json: root/a: unknown field 'colour'"}},
    {"MissingName",
     {{"Resources/P/a.json", kChild + R"({"name": "a"}, {"active": true}]})"}},
     "P/a",
     {"root/#1: object has no \"name\""}},
    {"NameWithSlash",
     {{"Resources/P/a.json", kChild + R"({"name": "a/b"}]})"}},
     "P/a",
     {"object name 'a/b' contains '/'"}},
    {"ChildrenNotArray",
     {{"Resources/P/a.json", R"({"name": "root", "children": {"name": "x"}})"}},
     "P/a",
     {"root: \"children\" must be an array"}},
    {"ComponentsBesideTemplate",
     {{"Resources/P/a.json", kChild + R"({"template": "P/b", "components": []}]})"},
      {"Resources/P/b.json", R"({"name": "b"})"}},
     "P/a",
     {"\"components\" cannot be given beside \"template\""}},
    {"WrongOverrideType",
     {{"Resources/P/a.json", kChild + R"({"template": "P/b", "position": "up"}]})"},
      {"Resources/P/b.json", R"({"name": "b"})"}},
     "P/a",
     {"P/a.json: root/#0: field 'position': expected [x, y, z] or [x, y]"}},
    {"SelfCycle",
     {{"Resources/P/a.json", kChild + R"({"template": "P/a", "name": "again"}]})"}},
     "P/a",
     {"root/again: template cycle: P/a -> P/a"}},
    {"LongerCycle",
     {{"Resources/P/a.json", kChild + R"({"template": "P/b"}]})"},
      {"Resources/P/b.json", R"({"name": "b", "children": [{"template": "P/c"}]})"},
      {"Resources/P/c.json", R"({"name": "c", "children": [{"template": "P/a", "name": "x"}]})"}},
     "P/a",
     {"P/c.json: root/b/c/x: template cycle: P/a -> P/b -> P/c -> P/a"}},
    {"CycleFromScene",
     {{"Scenes/S.json", kChild + R"({"template": "P/b"}]})"},
      {"Resources/P/b.json", R"({"name": "b", "children": [{"template": "P/b"}]})"}},
     "Scene:S",
     {"root/b/#0: template cycle: P/b -> P/b"}},
};

// Names each test after its case, so a failure reads as MissingFile and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Each, LoaderErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LoaderErrors, OneLineNamingFileAndPathAndNothingAttached) {
  const ErrorCase& c = GetParam();
  TempFolder assets;
  for (const auto& [path, text] : c.files) {
    // Cases put files in different folders, so the parent folder is made before each write.
    std::filesystem::create_directories((assets / path).parent_path());
    WriteFile(assets / path, text);
  }
  Resources resources(engine_, assets.path());
  // The only root before the load. Afterwards there must still be one root, and holder must have
  // no children, whether the case loads a scene or a template.
  GameObject* holder = engine_.CreateObject("holder");
  const std::string load = c.load;
  // Starts as true, so the check below passes only if a load really reported failure.
  bool built = true;
  const auto lines = StderrLinesOf([&] {
    if (load.starts_with("Scene:")) {
      // Drops the six characters of "Scene:", so "Scene:Bad" loads the scene Bad.
      built = resources.LoadScene(engine_, load.substr(6));
    } else {
      built = resources.Instantiate(load, holder) != nullptr;
    }
  });
  EXPECT_FALSE(built);
  // Stops the test here when the count is wrong, since the checks below index lines[0].
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("loader: ")) << lines[0];
  // Looks for each part separately, leaving the text around them free, such as the column number
  // in MalformedJson.
  for (const std::string& part : c.expected)
    EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0] << "\nlacks: " << part;
  EXPECT_EQ(engine_.roots().size(), 1u);
  EXPECT_EQ(holder->childCount(), 0u);
  // Also holds for UnknownComponentType, where a valid Label precedes the bad component on the
  // same object: no hook may run until the whole tree has been built.
  EXPECT_TRUE(g_hooks.empty()) << g_hooks.front();
}

TEST_F(Loader, DeepNestingFailsWithoutExhaustingTheStack) {
  std::string text;
  // The text nests 5000 objects around one leaf, then closes each of them with "]}".
  constexpr int kDepth = 5000;
  for (int i = 0; i < kDepth; ++i)
    text += R"({"name": "n", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < kDepth; ++i)
    text += "]}";
  std::string error;
  std::optional<SceneDocument> document = ParseSceneDocument(text, "deep.json", "", error);
  // Parsing must succeed, so that the refusal tested here comes from the build step. It also
  // protects the dereference of document below.
  ASSERT_TRUE(document) << error;
  const ComponentRegistry registry;
  // The document refers to no template and has no components, so an empty lookup and an empty
  // registry are enough.
  EXPECT_EQ(BuildDetachedTree(engine_, registry, {}, *document, error), nullptr);
  EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
}

TEST_F(Loader, TemplatesThatMultiplyAreCapped) {
  // Ten references per level, six levels: a million objects if nothing stopped it.
  std::map<std::string, SceneDocument> documents;
  // L0 to L5 each refer ten times to the next level, and L6 is a single leaf. That makes 10^6
  // leaves, or 1,111,111 objects in all, from seven tiny documents and a tree only seven levels
  // deep, so a limit on depth alone would not catch it.
  for (int level = 0; level < 6; ++level) {
    std::string text = R"({"name": "l", "children": [)";
    const std::string next = std::string("L").append(std::to_string(level + 1));
    for (int i = 0; i < 10; ++i)
      text.append(i ? "," : "").append(R"({"template": ")").append(next).append(R"("})");
    text += "]}";
    const std::string self = std::string("L").append(std::to_string(level));
    std::string error;
    documents[self] = *ParseSceneDocument(text, self, self, error);
  }
  std::string error;
  documents["L6"] = *ParseSceneDocument(R"({"name": "leaf"})", "L6", "L6", error);
  // Returns a pointer into documents, which is therefore filled completely before the build and
  // left unchanged during it. An unknown path gives null.
  const TemplateLookup lookup = [&](std::string_view path, std::string&) -> const SceneDocument* {
    auto it = documents.find(std::string(path));
    return it == documents.end() ? nullptr : &it->second;
  };
  const ComponentRegistry registry;
  EXPECT_EQ(BuildDetachedTree(engine_, registry, lookup, documents["L0"], error), nullptr);
  // Checks the reason as well, since a null result alone could come from a different failure.
  EXPECT_NE(error.find("objects in one load"), std::string::npos) << error;
}

TEST(LoaderFuzz, AnyInputIsSafe) {
  // Only the second input builds. The later ones cover a template that refers to itself, a path
  // leading upwards, bytes that are not valid text, JSON cut off in the middle and no input at
  // all.
  const struct {
    const char* input;
    bool builds;
  } cases[] = {
      {R"({"name": "a", "components": [{"type": "Fuzz", "color": "#fff", "mode": "on"}]})", false},
      {R"({"name": "a", "components": [{"type": "Fuzz", "point": [1, 2], "mode": "on"}],
           "children": [{"template": "Fuzz/Leaf", "position": [1, 2]}]})",
       true},
      {R"({"name": "a", "children": [{"template": "Fuzz/Self"}]})", false},
      {R"({"name": "a", "children": [{"template": "../../etc/passwd"}]})", false},
      {"\xff\xfe{", false},
      {"[1, 2", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Copied into a string to get a length without the closing zero. A case therefore cannot
    // contain a zero byte, as the copy would stop there.
    const std::string input = c.input;
    // The entry point takes raw bytes and a length, hence the cast. Its result tells whether a
    // tree was built, so rejected input must come back as false and not as an exception.
    EXPECT_EQ(FuzzLoadTemplate(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
              c.builds)
        << input;
  }
}

}  // namespace
}  // namespace engine
