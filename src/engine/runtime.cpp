#include "engine/runtime.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() {
    if (g_current) throw std::logic_error("only one runtime at a time");
    g_current = this;
    objects.reserve(512);
    components.reserve(1024);
    frameComponents.reserve(256);
    pendingStart.reserve(256);
    startScratch.reserve(256);
    destroyQueue.reserve(64);
}

Runtime::~Runtime() {
    // Tear the scene down from the last root to the first, so later objects (which may refer to
    // earlier ones) go first.
    while (!roots.empty()) DestroyNow(roots.back());
    // Open settings and g_current outlast the scene, so OnDestroyed hooks can still reach both.
    settings.reset();
    g_current = nullptr;
}

Runtime& Runtime::Current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}

bool Runtime::HasCurrent() {
    return g_current != nullptr;
}

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
    objects.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* object = objects.back().get();
    if (parent) {
        // Linked by hand: SetParent would look for the new object among the roots, and for a null
        // parent would return early without adding it there.
        object->transform.parent = parent;
        parent->children.push_back(&object->transform);
    } else {
        roots.push_back(object);
    }
    return object;
}

bool Runtime::Contains(const SceneObject* object) const {
    return std::any_of(objects.begin(), objects.end(),
                       [&](const auto& o) { return o.get() == object; });
}

SceneObject* Runtime::Find(std::string_view name) const {
    for (const auto& o : objects) {
        if (o->Name() == name && !o->destroyPending) return o.get();
    }
    return nullptr;
}

const Template* Runtime::AddTemplate(std::string name, std::function<void(SceneObject&)> build) {
    // A deque does not move its elements when it grows at the end, so the returned pointer, which
    // pools compare as the template's identity, stays valid.
    templates.emplace_back(std::move(name), std::move(build));
    return &templates.back();
}

void Runtime::Register(Component* component, bool hasStart, bool hasFrame) {
    components.push_back(component);
    // Sorted once here, so that no lookup has to ask every component what it is.
    switch (component->Kind()) {
        case ComponentKind::Canvas:
            canvases.push_back(static_cast<Canvas*>(component));
            break;
        case ComponentKind::Button:
            buttons.push_back(static_cast<Button*>(component));
            ++controlsRevision;
            break;
        case ComponentKind::Image:
            images.push_back(static_cast<Image*>(component));
            ++controlsRevision;
            break;
        default:
            break;
    }
    if (hasFrame) frameComponents.push_back(component);
    if (hasStart || hasFrame) {
        pendingStart.push_back(component);
        ++startsQueued;
    } else {
        component->started = true;  // nothing to run before its first frame
    }
}

// A transform compared with itself gives false, as a sort predicate needs. With a at R/C2/X and b
// at R/C0, the paths share R and part at index 1, where C2 comes after C0 among R's children, so
// the result is false.
bool Runtime::BeforeInScene(const Transform& a, const Transform& b) const {
    // The two paths from the roots, compared where they part (no scene is nested this deep).
    static constexpr int kDepth = 256;
    const Transform* pathA[kDepth];
    const Transform* pathB[kDepth];
    auto path = [](const Transform& t, const Transform** out) {
        int n = 0;
        for (const Transform* p = &t; p; p = p->Parent()) ++n;
        const int depth = std::min(n, kDepth);
        const Transform* p = &t;
        // Of a 300-level path this drops the 44 levels nearest the object and keeps the 256 from
        // the root down.
        for (int skip = n - depth; skip > 0; --skip) p = p->Parent();
        for (int i = depth - 1; i >= 0; --i, p = p->Parent()) out[i] = p;
        return depth;
    };
    const int na = path(a, pathA);
    const int nb = path(b, pathB);
    int i = 0;
    while (i < na && i < nb && pathA[i] == pathB[i]) ++i;
    if (i == na || i == nb) return na < nb;  // one holds the other: the holder comes first
    auto position = [](const auto& list, const auto* item) {
        return std::find(list.begin(), list.end(), item) - list.begin();
    };
    if (i == 0) {
        return position(roots, &pathA[0]->Object()) < position(roots, &pathB[0]->Object());
    }
    const auto& siblings = pathA[i - 1]->Children();
    return position(siblings, pathA[i]) < position(siblings, pathB[i]);
}

void Runtime::Destroy(SceneObject* object) {
    if (!object || object->destroyPending) return;
    object->destroyPending = true;
    destroyQueue.push_back(object);
}

void Runtime::DestroyImmediate(SceneObject* object) {
    if (object) DestroyNow(object);
}

void Runtime::DestroyNow(SceneObject* object) {
    // Children first, so a pool outlives the copies it keeps track of.
    while (!object->transform.children.empty()) {
        DestroyNow(&object->transform.children.back()->Object());
    }
    for (auto& c : object->components) {
        if (c->destroyed) continue;
        c->destroyed = true;
        c->life.reset();  // from here on it is gone for whoever holds its token
        scheduler.StopAllOf(c.get());
        c->OnDestroyed();
    }
    for (auto& c : object->components) {
        switch (c->Kind()) {
            case ComponentKind::Canvas:
                std::erase(canvases, static_cast<Canvas*>(c.get()));
                break;
            case ComponentKind::Button:
                std::erase(buttons, static_cast<Button*>(c.get()));
                ++controlsRevision;
                break;
            case ComponentKind::Image:
                std::erase(images, static_cast<Image*>(c.get()));
                ++controlsRevision;
                break;
            default:
                break;
        }
        std::replace(components.begin(), components.end(), c.get(),
                     static_cast<Component*>(nullptr));
        std::replace(frameComponents.begin(), frameComponents.end(), c.get(),
                     static_cast<Component*>(nullptr));
        std::replace(pendingStart.begin(), pendingStart.end(), c.get(),
                     static_cast<Component*>(nullptr));
        // Mid-pass, those still waiting to start are being gathered here.
        std::replace(startScratch.begin(), startScratch.end(), c.get(),
                     static_cast<Component*>(nullptr));
    }
    registryHasHoles = true;
    if (object->pool) object->pool->Forget(object->poolSlot);
    if (object->transform.parent) {
        std::erase(object->transform.parent->children, &object->transform);
    } else {
        std::erase(roots, object);
    }
    std::replace(destroyQueue.begin(), destroyQueue.end(), object,
                 static_cast<SceneObject*>(nullptr));
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const auto& o) { return o.get() == object; });
    if (it != objects.end()) objects.erase(it);
}

void Runtime::KeepAcrossScenes(SceneObject* object) {
    if (!object) return;
    object->keepAcrossScenes = true;
    // Only a root can outlive its scene.
    object->transform.SetParent(nullptr);
}

// The last call before the switch wins. The name stays pending too, so SceneName gives the old
// scene until then; an empty build causes no switch.
void Runtime::LoadScene(std::string name, std::function<void(Runtime&)> build) {
    pendingSceneName = std::move(name);
    pendingScene = std::move(build);
}

void Runtime::RunStarts() {
    if (startsQueued == startsQueuedSeen && activations == activationsSeen && !disabledWaiting) {
        return;
    }
    // Taken before the pass: an OnStart that shows an object already passed over brings the
    // next frame's pass (one that queues a component starts it in this pass).
    activationsSeen = activations;
    startsQueuedSeen = startsQueued;
    disabledWaiting = false;
    startScratch.clear();
    // Indexing, not iterating: an OnStart may create components, which start in this pass too.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i];
        // A newcomer already on its way out (a second single instance) never starts.
        if (!c || c->destroyed || c->object->destroyPending) continue;
        const bool shown = c->object->ActiveInHierarchy();
        if (shown && c->enabled) {
            c->started = true;
            c->OnStart();
        } else {
            disabledWaiting = disabledWaiting || shown;
            startScratch.push_back(c);
        }
    }
    pendingStart.swap(startScratch);
}

void Runtime::ProcessDestroys() {
    // A destroy may queue more; index so those run in this pass too.
    for (size_t i = 0; i < destroyQueue.size(); ++i) {
        // Null when the object has already gone, for instance along with its parent.
        if (SceneObject* o = destroyQueue[i]) DestroyNow(o);
    }
    destroyQueue.clear();
    if (registryHasHoles) {
        std::erase(components, nullptr);
        std::erase(frameComponents, nullptr);
        std::erase(pendingStart, nullptr);
        registryHasHoles = false;
    }
}

void Runtime::Frame(double dt) {
    ++frameIndex;
    scheduler.SetFrame(frameIndex);
    clock.Advance(dt);

    if (platform) platform->PollEvents(*this);  // (1)
    RunStarts();                                // (2)
    // (3) Components added during this pass begin next frame.
    const size_t count = frameComponents.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = frameComponents[i];
        // IsActiveAndEnabled, written out: asked 40 times a frame.
        if (c && c->started && c->enabled && !c->destroyed && c->object->ActiveInHierarchy()) {
            c->OnFrame();
        }
    }
    scheduler.ResumeDue();                // (4)
    if (platform) platform->Draw(*this);  // (5)
    ProcessDestroys();                    // (6)
    if (pendingScene) {
        auto build = std::move(pendingScene);
        pendingScene = nullptr;
        std::vector<SceneObject*> leaving;
        for (SceneObject* r : roots) {
            if (!r->keepAcrossScenes) leaving.push_back(r);
        }
        for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) DestroyNow(*it);
        ProcessDestroys();
        sceneName = pendingSceneName;
        build(*this);
    }
    if (settings) settings->EndFrame(dt, clock.TimeScale() > 0);
}

void Runtime::SetInBackground(bool value) {
    if (inBackground == value) return;
    inBackground = value;
    // The size is read anew each turn, so a component created by one of these hooks is told as
    // well.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c && !c->destroyed) c->OnApplicationPause(value);
    }
}

void Runtime::Quit() {
    if (quitDone) return;
    // Set before the hooks, so an OnQuit that calls Quit again returns at once.
    quitDone = true;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c && !c->destroyed) c->OnQuit();
    }
    // Objects that OnQuit queued go before the final commit, so what their OnDestroyed stores is
    // part of it.
    ProcessDestroys();
    if (settings) {
        settings->Commit();
        settings->Checkpoint();
    }
}

void Runtime::OpenSettings(const std::string& path) {
    settings = std::make_unique<Settings>(path);
}

void Runtime::CloseSettings() {
    settings.reset();
}

Settings& Runtime::GetSettings() {
    if (!settings) throw std::logic_error("the settings store is not open");
    return *settings;
}

}  // namespace engine
