/*
 * Builds scenes from JSON inside a running engine and checks both outcomes: a good document gives
 * objects with their fields, references and templates set, and a bad one gives an error that names
 * the place and leaves no objects behind. The fixture writes a small asset folder, registers two
 * behaviours under the names the documents use, and wraps each build in a batch that is committed
 * on success and discarded on failure. The bad documents go through that same path one by one,
 * while the last test loads scene files by name through the engine.
 */
#include "runtime/scene_document.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/engine.h"
#include "runtime/log.h"

namespace {

// Carries the kinds of field that SetUp() binds: plain values, pointers to an object, a transform
// and another behaviour, template and asset references, and lists.
class Spawner : public rt::Behaviour {
 public:
  int count = 0;
  float spacing = 0;
  bool enabledFlag = false;
  std::string label;
  rt::Vec3 offset;
  rt::Color tint;
  rt::GameObject* target = nullptr;
  rt::Transform* base = nullptr;
  Spawner* peer = nullptr;
  rt::TemplateRef ballPrefab;
  rt::AssetRef picture;
  std::vector<int> slots;
  std::vector<rt::GameObject*> pockets;
  // -1 until awake() runs, then 1 if target was already set and 0 if it was still null.
  int awakeSawTarget = -1;

 protected:
  // The check has to happen here: once load() returns, a target set too late would look the same
  // as one set in time.
  void awake() override { awakeSawTarget = target ? 1 : 0; }
};

// Part of the ball template; its counter shows whether two copies share one component.
class Marker : public rt::Behaviour {
 public:
  int hits = 0;
};

// The process id in the folder name keeps test processes that run side by side apart. Tests within
// one process reuse the path, so TearDown() has to remove it.
std::filesystem::path makeAssets() {
  auto root = std::filesystem::temp_directory_path() / ("pool-doc-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "templates");
  std::filesystem::create_directories(root / "textures");
  std::ofstream(root / "textures" / "ball.png") << "not really a picture";
  // The unnamed stream closes at the end of the statement, so the template is fully written before
  // an engine reads it.
  std::ofstream(root / "templates" / "ball.json") << R"({"objects": [
      {"name": "Ball", "tag": "Ball", "components": [{"type": "Marker"}],
       "children": [{"name": "Shadow"}]}]})";
  return root;
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = makeAssets();
    rt::EngineConfig c;
    c.assetRoot = root;
    engine = std::make_unique<rt::Engine>(std::move(c));
    // These strings are the JSON keys. They must be registered before load(), because a type or
    // field missing here is reported as unknown instead of being set.
    engine->registry()
        .add<Spawner>("Spawner")
        .field("count", &Spawner::count)
        .field("spacing", &Spawner::spacing)
        .field("enabledFlag", &Spawner::enabledFlag)
        .field("label", &Spawner::label)
        .field("offset", &Spawner::offset)
        .field("tint", &Spawner::tint)
        .field("target", &Spawner::target)
        .field("base", &Spawner::base)
        .field("peer", &Spawner::peer)
        .field("ballPrefab", &Spawner::ballPrefab)
        .field("picture", &Spawner::picture)
        .field("slots", &Spawner::slots)
        .field("pockets", &Spawner::pockets);
    engine->registry().add<Marker>("Marker").field("hits", &Marker::hits);
  }
  void TearDown() override {
    // The engine goes first, so that it is gone before its asset folder is deleted.
    engine.reset();
    std::filesystem::remove_all(root);
  }
  // Builds one document as a single batch, the way each test in need of a document gets it. The
  // text must be well-formed JSON; broken JSON is tested through scene files below.
  rt::DocumentResult load(const std::string& text) {
    engine->beginBatch();
    // The last argument is only a label for error messages; no such file is written.
    rt::DocumentResult r = rt::buildDocument(*engine, rt::Json::parse(text), "scenes/test.json");
    if (r) {
      engine->commitBatch();
    } else {
      // Drops whatever was created before the error, such as object 'A' when the fault is in 'B'.
      engine->discardBatch();
    }
    return r;
  }

  std::filesystem::path root;
  std::unique_ptr<rt::Engine> engine;
};

// Spawn comes first but refers to Table, Table/Cushion and Other, which are listed after it, so
// references can only be resolved once all the objects exist.
TEST_F(DocumentTest, BuildsObjectsFieldsReferencesAndTemplates) {
  auto r = load(R"({"objects": [
    {"name": "Spawn", "position": [1, 2, 3], "rotation": [0, 0, 90], "layer": 8, "tag": "Spawner",
     "components": [{"type": "Spawner", "count": 15, "spacing": 0.5, "enabledFlag": true, "label": "rack",
                     "offset": [0, -0.69, -0.24], "tint": "#ff000080", "target": "Table/Cushion",
                     "base": "Table", "peer": "Other", "ballPrefab": "templates/ball.json",
                     "picture": "textures/ball.png", "slots": [1, 2, 3], "pockets": ["Table", "Other"]}]},
    {"name": "Table", "children": [{"name": "Cushion", "tag": "bumper"}]},
    {"name": "Other", "active": false, "components": [{"type": "Spawner"}]},
    {"template": "templates/ball.json", "name": "Ball1", "position": [4, 0, 0]}
  ]})");
  ASSERT_TRUE(r) << r.error;
  rt::GameObject* spawn = engine->find("Spawn");
  ASSERT_NE(spawn, nullptr);
  auto* s = spawn->getComponent<Spawner>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->count, 15);
  EXPECT_FLOAT_EQ(s->spacing, 0.5f);
  EXPECT_TRUE(s->enabledFlag);
  EXPECT_EQ(s->label, "rack");
  EXPECT_EQ(s->offset, rt::Vec3(0, -0.69f, -0.24f));
  // The last two hex digits are alpha: 80 is 128, so a is 128 / 255, about 0.502.
  EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(s->target, engine->find("Table/Cushion"));
  EXPECT_EQ(s->awakeSawTarget, 1) << "references are set before any awake";
  EXPECT_EQ(s->base, &engine->find("Table")->transform());
  // Other is inactive, and a reference must still find its Spawner.
  ASSERT_NE(s->peer, nullptr);
  EXPECT_EQ(s->peer->gameObject().name(), "Other");
  EXPECT_EQ(s->ballPrefab.name, "templates/ball.json");
  EXPECT_EQ(s->slots, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s->pockets.size(), 2u);
  EXPECT_EQ(spawn->layer(), 8);
  EXPECT_NEAR(spawn->transform().eulerAngles().z, 90, 1e-3);
  EXPECT_EQ(spawn->transform().position(), rt::Vec3(1, 2, 3));
  // The entry's own name replaces the template's "Ball", while the child keeps the name it has in
  // the template.
  EXPECT_EQ(engine->find("Ball1/Shadow")->parentObject()->name(), "Ball1");

  // every copy of a template has its own components
  rt::GameObject* a = rt::instantiate(s->ballPrefab);
  rt::GameObject* b = rt::instantiate(s->ballPrefab, {1, 1, 0}, rt::Quat::identity());
  ASSERT_TRUE(a && b);
  a->getComponent<Marker>()->hits = 5;
  EXPECT_EQ(b->getComponent<Marker>()->hits, 0);
  EXPECT_NE(a->getComponent<Marker>(), b->getComponent<Marker>());
  EXPECT_EQ(b->transform().position(), rt::Vec3(1, 1, 0));
  // Three: Ball1 from the document plus the copies a and b, all tagged by the template.
  EXPECT_EQ(engine->findAllWithTag("Ball").size(), 3u);
}

struct BadDocument {
  const char* name;
  const char* text;
  const char* message;  // the part of the error that names the place
  // GoogleTest finds this by argument lookup and prints the short name for a failing case.
  friend void PrintTo(const BadDocument& d, std::ostream* os) { *os << d.name; }
};

class BadDocumentTest : public DocumentTest, public ::testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocumentTest, StopsWithAMessageNamingThePlaceAndLeavesNothing) {
  // Counted first, so the test doesn't assume that a new engine holds no objects.
  std::size_t before = engine->objects().size();
  auto r = load(GetParam().text);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("scenes/test.json"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(GetParam().message), std::string::npos) << r.error;
  EXPECT_EQ(engine->objects().size(), before) << "nothing is half-loaded";
}

// Each message is matched as a substring, so a case may give the whole path of object, component
// and field or only its end. The dangling reference expects 'P/Q', which shows that nested objects
// are named by their path.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadDocumentTest,
    ::testing::Values(
        BadDocument{"no_objects", R"({"things": []})", "\"objects\" array"},
        BadDocument{"unknown_component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                    "object 'A': component 'Nope': unknown component type"},
        BadDocument{"unknown_field",
                    R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Spawner", "cuont": 1}]}]})",
                    "object 'B': component 'Spawner': field 'cuont': unknown field"},
        BadDocument{"wrong_type",
                    R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "count": "many"}]}]})",
                    "object 'A': component 'Spawner': field 'count': expected an integer"},
        BadDocument{"wrong_vector",
                    R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "offset": [1, 2]}]}]})",
                    "field 'offset': expected an array of 3 numbers"},
        BadDocument{"dangling_reference",
                    R"({"objects": [{"name": "P", "children": [{"name": "Q",
                        "components": [{"type": "Spawner", "target": "Nowhere"}]}]}]})",
                    "object 'P/Q': component 'Spawner': field 'target': no object named 'Nowhere'"},
        BadDocument{"reference_without_component",
                    R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "peer": "B"}]}, {"name": "B"}]})",
                    "field 'peer': object 'B' has no component"},
        BadDocument{"missing_asset",
                    R"({"objects": [{"name": "A", "components": [{"type": "Spawner", "picture": "textures/x.png"}]}]})",
                    "field 'picture': asset 'textures/x.png' not found"},
        BadDocument{"missing_template", R"({"objects": [{"name": "A", "template": "templates/none.json"}]})",
                    "object 'A': field 'template': template 'templates/none.json' not found"},
        BadDocument{"bad_position", R"({"objects": [{"name": "A", "position": "here"}]})",
                    "object 'A': field 'position'"},
        BadDocument{"unknown_property", R"({"objects": [{"name": "A", "colour": 1}]})",
                    "object 'A': field 'colour': unknown object property"}),
    [](const auto& info) { return std::string(info.param.name); });

// Good is loaded first so that the two failures have a scene to leave untouched.
TEST_F(DocumentTest, SceneFilesLoadByNameAndBadJsonIsReported) {
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "Good.json") << R"({"objects": [{"name": "Here"}]})";
  std::ofstream(root / "scenes" / "Broken.json") << R"({"objects": [{"name": )";
  ASSERT_TRUE(engine->loadSceneNow("Good"));
  EXPECT_NE(engine->find("Here"), nullptr);

  // loadSceneNow() returns just true or false, so the reason for a failure is read from the log.
  // The capture must exist before the failing calls, and it receives messages even while the log
  // is quiet.
  rt::LogCapture log;
  rt::log::setQuiet(true);
  EXPECT_FALSE(engine->loadSceneNow("Broken"));
  EXPECT_FALSE(engine->loadSceneNow("Missing"));
  rt::log::setQuiet(false);
  EXPECT_TRUE(log.contains("Broken.json: bad JSON"));
  EXPECT_TRUE(log.contains("scene 'Missing' not found"));
  EXPECT_NE(engine->find("Here"), nullptr) << "a failed load keeps the scene that was there";
  EXPECT_EQ(engine->activeSceneName(), "Good");
}

}  // namespace
