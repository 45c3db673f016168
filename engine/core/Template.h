#pragma once
// A prototype object hierarchy that a scene keeps outside its running world: never updated,
// simulated or drawn, only inspected and copied by Scene::instantiate.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;

class Template {
  public:
    Template(Scene& scene, std::string name);
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template();

    const std::string& name() const { return name_; }
    /// The prototype's root object: set its tag, components and children like any object's.
    GameObject& root() const { return *root_; }

  private:
    friend class Scene;
    std::string name_;
    std::unique_ptr<GameObject> root_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // the root's descendants; go first
};

}  // namespace engine
