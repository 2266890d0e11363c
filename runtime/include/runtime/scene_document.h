#pragma once
// Scene and template documents: JSON that lists objects, their components
// and field values.
//
//   { "objects": [
//       { "name": "Table", "tag": "Table", "layer": 0, "active": true,
//         "position": [0, -0.69, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "SetTableTexture", "sprites": ["textures/table_0.png"] } ],
//         "children": [ ... ] },
//       { "template": "templates/pocket.json", "name": "Pot1", "position": [-5.4, 2.0, 0] } ] }
//
// A template document has exactly one root object. References to objects
// are names or paths ("Canvas/Panel/Button"), found first in the document and
// then among live objects. Any error stops the load with a message naming the
// file, the object and the field, and leaves nothing behind.

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/component_registry.h"

namespace rt {

class Engine;

struct DocumentResult {
  bool ok = false;
  std::string error;
  std::vector<GameObject*> roots;
  explicit operator bool() const { return ok; }
};

/// Builds a document's objects inside the engine's current batch (the caller
/// commits or discards the batch). `name` is the file name used in messages.
DocumentResult buildDocument(Engine& engine, const Json& document, const std::string& name,
                             Transform* parent = nullptr);

/// Reads and builds a document file inside the current batch.
DocumentResult loadDocumentFile(Engine& engine, const std::filesystem::path& file, Transform* parent = nullptr);

/// Creates a copy of a template (a document under the asset folder) with its
/// own components; awake and enable calls follow at once. Null, with the
/// reason logged, when the template cannot be built.
GameObject* instantiate(const TemplateRef& templ, Transform* parent = nullptr);
/// The same, with the position and rotation of the new root set in world space.
GameObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace rt
