// The game's physics step (16 balls, cushions, pockets, the cloth model,
// contact calls, transform sync) against a bare Bullet step of the same 16
// spheres and cushion boxes, both running the same break. Prints the ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_times.h"
#include "runtime/engine.h"
#include "runtime/physics/physics.h"
#include "runtime/physics/table_colliders.h"

namespace {

constexpr int kStepsPerRun = 960;  // two seconds of a break at 480 steps per second

// Climbs from this source file through bench/runtime and bench to the project root. The path is
// fixed at compile time, so the source tree must still be there when the benchmark runs.
std::filesystem::path assets() { return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets"; }

// Index 0 is the struck ball and the triangle's 15 follow row by row. Balls in a row touch at 2r =
// 0.38; rows 1.8r = 0.342 apart put neighbours of adjacent rows about 0.391 between centres, so
// none start overlapped.
std::vector<rt::Vec2> rack() {
  std::vector<rt::Vec2> at{{-2.9f, -0.69f}};
  const float r = 0.19f;
  for (int row = 0; row < 5; ++row) {
    for (int c = 0; c <= row; ++c) at.push_back({2.34f + 1.8f * r * row, -0.69f + r * row - 2 * r * c});
  }
  return at;
}

struct GameTable {
  rt::Engine engine;
  rt::Physics* physics = nullptr;
  std::vector<rt::Rigidbody*> balls;
  rt::TableObjects table;

  GameTable() {
    auto settings = rt::loadPhysicsSettings(assets() / "data/physics.json");
    physics = &rt::addPhysics(engine, settings.settings);
    rt::TableColliderOptions options;
    options.cushionMaterial = *physics->findMaterial("cushion");
    table = rt::buildTableColliders(engine, rt::loadTableLayout(assets() / "data/table_geometry.json").layout, options);
    int k = 0;
    for (rt::Vec2 p : rack()) {
      auto& o = engine.createObject("Ball" + std::to_string(k++));
      o.setLayer(9);
      o.transform().setPosition({p, -0.24f});
      auto& c = o.addComponent<rt::SphereCollider>();
      c.setRadius(0.19f);
      c.setMaterial(*physics->findMaterial("ball"));
      auto& rb = o.addComponent<rt::Rigidbody>();
      rb.setMass(0.035f);
      rb.setConstraints(rt::RigidbodyConstraints::FreezePositionZ);
      rb.setMaxAngularVelocity(150);
      balls.push_back(&rb);
    }
    // Pushing through the ball's own centre adds no spin, which matches the central impulse in
    // BareTable.
    balls[0]->addForceAtPosition({2.6f, 0.01f, 0}, balls[0]->position(), rt::ForceMode::Impulse);
  }
};

struct BareTable {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btSphereShape sphere{0.19f};
  std::vector<std::unique_ptr<btBoxShape>> boxShapes;
  std::vector<std::unique_ptr<btCollisionObject>> boxes;
  std::vector<std::unique_ptr<btRigidBody>> balls;

  explicit BareTable(const GameTable& layout) {
    // Bullet's default gravity runs along -y, which lies in the table plane here and would drag
    // the balls sideways.
    world.setGravity(btVector3(0, 0, 0));
    for (rt::GameObject* o : layout.table.cushionBoxes) {
      auto* box = o->getComponent<rt::BoxCollider>();
      // Bullet boxes take half extents, so a side of 2 is passed as 1.
      rt::Vec3 h = box->size() * 0.5f;
      boxShapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(boxShapes.back().get());
      rt::Vec3 p = o->transform().position();
      rt::Quat q = o->transform().rotation();
      obj->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
      obj->setRestitution(0.85f);
      obj->setFriction(0.2f);
      world.addCollisionObject(obj.get());
      boxes.push_back(std::move(obj));
    }
    btVector3 inertia;
    sphere.calculateLocalInertia(0.035f, inertia);
    for (rt::Vec2 p : rack()) {
      btRigidBody::btRigidBodyConstructionInfo info(0.035f, nullptr, &sphere, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, -0.24f));
      // Bullet multiplies the values of the two surfaces: ball on cushion gives restitution 1.0 *
      // 0.85 = 0.85 and friction 0.2, ball on ball gives 1.0 for both.
      info.m_restitution = 1.0f;
      info.m_friction = 1.0f;
      auto body = std::make_unique<btRigidBody>(info);
      body->setLinearFactor(btVector3(1, 1, 0));
      // Sleeping balls would drop out of the solver and make the later steps cheaper, so all 16
      // are kept awake.
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      balls.push_back(std::move(body));
    }
    // 2.6 / 0.035 is about 74 units a second, or 0.155 a step, so the first ball reaches the rack
    // after roughly 31 of the 960 steps.
    balls[0]->applyCentralImpulse(btVector3(2.6f, 0.01f, 0));
  }
};

void BM_GameStep(benchmark::State& state) {
  // Each iteration needs a fresh table, since a used one holds balls already scattered. Building
  // and destroying it happen with the timer paused, leaving only the steps measured.
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<GameTable>();
    state.ResumeTiming();
    for (int i = 0; i < kStepsPerRun; ++i) table->physics->physicsStep(1.0f / 480);
    benchmark::DoNotOptimize(table->balls[0]->position());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kStepsPerRun);
}
BENCHMARK(BM_GameStep)->Unit(benchmark::kMillisecond);

void BM_BareBulletStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = std::make_unique<GameTable>();
    auto table = std::make_unique<BareTable>(*layout);
    state.ResumeTiming();
    // With 0 substeps Bullet advances by exactly the time given. Its default fixed step of 1/60
    // would simulate only on every eighth call, about 120 steps instead of 960.
    for (int i = 0; i < kStepsPerRun; ++i) table->world.stepSimulation(1.0f / 480, 0);
    benchmark::DoNotOptimize(table->balls[0]->getWorldTransform().getOrigin());
    state.PauseTiming();
    table.reset();
    layout.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kStepsPerRun);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  // These are wall seconds per iteration, whatever unit the console shows, and an iteration is 960
  // steps: 0.0048 s prints as 5 us a step. A benchmark that was filtered out yields 0 and
  // suppresses the ratio.
  double game = times.real("BM_GameStep"), bare = times.real("BM_BareBulletStep");
  if (game > 0 && bare > 0) {
    std::printf("game physics step: %.2f us, bare Bullet step: %.2f us, ratio %.2fx (goal: under 2x)\n",
                game / kStepsPerRun * 1e6, bare / kStepsPerRun * 1e6, game / bare);
  }
  benchmark::Shutdown();
  return 0;
}
