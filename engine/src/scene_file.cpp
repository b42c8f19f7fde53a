/*
 * Builds scene objects from JSON documents and writes objects back to the same form, which is also
 * how clone copies them. Each load goes through run, which reads the objects first and resolves
 * references afterwards, because a field may name something that comes later in the document. The
 * Build struct carries what the steps share: the id table, the error context, the parsed templates
 * and the objects made so far. A load succeeds as a whole or is undone: the first error is thrown
 * up to run, which destroys what was made before the batch ends.
 */
#include "engine/scene_file.hpp"

#include "engine/log.hpp"
#include "engine/scene_read_ahead.hpp"
#include "engine/world.hpp"

#include <map>
#include <set>

namespace engine {
namespace {

// Limits instances within instances, counted by Build::depth. A template that contains itself ends
// here with an error instead of endless recursion.
constexpr int kMaxTemplateDepth = 16;

const std::set<std::string> kObjectKeys = {"id",       "name",       "active",   "transform", "rect",
                                           "children", "components", "instance", "overrides"};
const std::set<std::string> kComponentKeys = {"type", "id", "enabled", "fields"};
const std::set<std::string> kTransformKeys = {"position", "rotation", "scale"};
const std::set<std::string> kRectKeys = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "size"};

// Refuses members that are not in the list, so that a misspelt name shows up as an error and is
// not silently ignored.
void checkKeys(const Json& j, const std::set<std::string>& allowed, const char* what, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.fail(std::string("expected ") + what + " to be a JSON object");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!allowed.count(it.key())) {
            ctx.fail(std::string("unknown ") + what + " member \"" + it.key() + "\"");
        }
    }
}

// Builds the document while it counts nesting, and stops at the cap: the text is read once.
class DepthLimitedBuilder {
public:
    // The false switches off exceptions in the library's parser, so a syntax error is reported
    // through is_errored. The parser fills document by reference, so document must outlive the
    // builder.
    explicit DepthLimitedBuilder(Json& document) : dom_(document, false) {}
    bool tooDeep() const { return tooDeep_; }
    bool failed() const { return tooDeep_ || dom_.is_errored(); }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return dom_.number_float(v, text);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() { return leave() && dom_.end_object(); }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() { return leave() && dom_.end_array(); }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(at, token, e);
    }

private:
    // Called before the library's parser sees the new level, so the tree never grows past the cap.
    // Returning false makes sax_parse stop, and since no further event follows, tooDeep_ keeps its
    // value.
    bool enter() {
        tooDeep_ = ++depth_ > kMaxDocumentDepth;
        return !tooDeep_;
    }
    // Returns true just so that it can be chained with && before the forwarded call.
    bool leave() {
        --depth_;
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

} // namespace

std::optional<Json> parseSceneDocument(std::string_view text, std::string& error) {
    Json document;
    DepthLimitedBuilder builder(document);
    // The last argument is the strict mode: anything but white space after the document is an
    // error.
    const bool parsed = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    if (!parsed || builder.failed()) {
        // The cap is asked about first, because a parse stopped by it counts as failed too and
        // would otherwise be reported as broken JSON.
        error = builder.tooDeep() ? "nests deeper than " + std::to_string(kMaxDocumentDepth) + " levels"
                                  : "is not valid JSON";
        return std::nullopt;
    }
    return document;
}

// The state and the reading steps of a single load. The steps rely on ctx.fail not returning:
// after a failed check they go straight on to use the value.
struct SceneLoader::Build {
    SceneLoader& loader;
    ReadContext ctx;
    // Objects and components by full id, with the scope in front, such as "hall/door/knob".
    std::map<std::string, Object*> ids;
    std::vector<SceneObject*> roots;
    // The object the load was asked to build under; null puts the roots at the top of the world.
    SceneObject* loadParent = nullptr;
    std::vector<Handle<SceneObject>> made; // every object made at the top, for cleaning up a refusal
    // Instances open at the moment.
    int depth = 0;
    // Objects open at the moment. Zero means that the one being read is a root of this load.
    int nesting = 0;
    // Numbers the instances that have no id, which keeps their inner ids apart.
    int instanceCounter = 0;
    // Templates read and parsed once per build (the home places one seven times).
    TemplateDocuments templates;

    // Without an id the object cannot be referred to, and that is allowed. The scope in front lets
    // two instances of one template use the same inner ids, while a repeat within one scope is
    // refused.
    void registerId(const std::string& scope, const Json& j, Object* o) {
        if (!j.contains("id")) {
            return;
        }
        if (!j["id"].is_string() || j["id"].get<std::string>().empty()) {
            ctx.fail("an id is a non-empty text");
        }
        const std::string id = scope + j["id"].get<std::string>();
        if (!ids.emplace(id, o).second) {
            ctx.fail("the id \"" + id + "\" is used twice");
        }
    }

    void readTransform(const Json& j, SceneObject& o) {
        checkKeys(j, kTransformKeys, "transform", ctx);
        WriteContext unused;
        // readVec3 changes ctx.field so that errors name the exact member. It is put back so that
        // later errors do not point at the transform.
        const std::string saved = ctx.field;
        auto readVec3 = [&](const char* key, Vec3& v) {
            if (j.contains(key)) {
                ctx.field = std::string("transform.") + key;
                FieldCodec<Vec3>::read(j[key], v, ctx);
            }
        };
        // A missing member keeps the value the object already has. On an instance that is the
        // template's value, since the template's object was read first.
        readVec3("position", o.transform().localPosition);
        readVec3("rotation", o.transform().localEulerAngles);
        readVec3("scale", o.transform().localScale);
        ctx.field = saved;
    }

    void readRect(const Json& j, SceneObject& o) {
        checkKeys(j, kRectKeys, "rect", ctx);
        RectData& r = o.rect();
        // Set by the mere presence of "rect", even an empty one.
        r.isRect = true;
        const std::string saved = ctx.field;
        auto readVec2 = [&](const char* key, Vec2& v) {
            if (j.contains(key)) {
                ctx.field = std::string("rect.") + key;
                FieldCodec<Vec2>::read(j[key], v, ctx);
            }
        };
        readVec2("anchorMin", r.anchorMin);
        readVec2("anchorMax", r.anchorMax);
        readVec2("pivot", r.pivot);
        readVec2("anchoredPosition", r.anchoredPosition);
        // The document says size where the data says sizeDelta; writeObject uses the same pair of
        // names.
        readVec2("size", r.sizeDelta);
        ctx.field = saved;
    }

    void readFields(Component& c, const TypeInfo& type, const Json& fields, const std::string& scope) {
        if (!fields.is_object()) {
            ctx.fail("\"fields\" is a JSON object");
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            ctx.field = it.key();
            const FieldInfo* f = type.findField(it.key());
            if (!f) {
                ctx.fail("unknown field of " + type.name);
            }
            // Whatever f->read adds to pending from this index on came from this value, which is
            // how the loop below finds it.
            const std::size_t before = ctx.pending.size();
            f->read(c, it.value(), ctx);
            // References in this value are resolved in the scope they were written in.
            for (std::size_t i = before; i < ctx.pending.size(); ++i) {
                if (!ctx.pending[i].live) {
                    // An id written as "lamp" in the scope "room/" becomes "room/lamp", the form
                    // registerId stores. Live references carry an object's id instead of a text
                    // and are left alone.
                    ctx.pending[i].id = scope + ctx.pending[i].id;
                }
            }
        }
        ctx.field.clear();
    }

    void readComponent(const Json& j, SceneObject& o, const std::string& scope) {
        ctx.component.clear();
        checkKeys(j, kComponentKeys, "component", ctx);
        if (!j.contains("type") || !j["type"].is_string()) {
            ctx.fail("a component needs a \"type\"");
        }
        const std::string typeName = j["type"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* type = loader.registry_.find(typeName);
        if (!type) {
            ctx.fail("unknown component type");
        }
        Component& c = o.attach(type->create(), type, type->wantsUpdate);
        registerId(scope, j, &c);
        if (j.contains("enabled")) {
            if (!j["enabled"].is_boolean()) {
                ctx.fail("\"enabled\" is true or false");
            }
            c.setEnabled(j["enabled"].get<bool>());
        }
        if (j.contains("fields")) {
            readFields(c, *type, j["fields"], scope);
        }
        ctx.component.clear();
    }

    // Reads one object and, by calling itself, its children. With "instance", readInstance first
    // builds the object from a template, and the members written beside it are then applied on
    // top: transform, components, overrides and children. parent may be null for an object at the
    // top.
    SceneObject& readObject(const Json& j, SceneObject* parent, const std::string& scope) {
        const std::string savedPath = ctx.objectPath;
        if (!j.is_object()) {
            ctx.fail("an object is a JSON object");
        }
        // Read leniently at first, just to have a path for error messages. A name of the wrong
        // type is refused a few lines below, with that path already set.
        const std::string name =
            j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        ctx.objectPath = savedPath.empty() ? name : savedPath + "/" + name;
        if (nesting >= kMaxObjectDepth) {
            ctx.fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        checkKeys(j, kObjectKeys, "object", ctx);
        if (j.contains("name") && !j["name"].is_string()) {
            ctx.fail("\"name\" is a text");
        }

        SceneObject* created = nullptr;
        // Becomes the scope of the template's ids when this is an instance. Members written beside
        // "instance" still belong to the outer scope.
        std::string innerScope = scope;
        if (j.contains("instance")) {
            created = &readInstance(j, parent, scope, innerScope);
        } else {
            if (j.contains("overrides")) {
                ctx.fail("\"overrides\" belongs to an object with \"instance\"");
            }
            created = &loader.world_.createObject(name, parent);
        }
        SceneObject& o = *created;
        // Objects deeper down are left out, because they go with the parent they hang on. An
        // instance's root passes here twice, once in the inner readObject and once in the outer
        // one, and the comparison with the last entry keeps it from being listed twice.
        if (o.parent() == loadParent && (made.empty() || made.back().get() != &o)) {
            made.emplace_back(&o);
        }
        if (nesting == 0) {
            roots.push_back(&o); // recorded first, so that a refused load can remove it
        }
        ++nesting;
        registerId(scope, j, &o);
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) {
                ctx.fail("\"active\" is true or false");
            }
            o.setActive(j["active"].get<bool>());
        }
        if (j.contains("transform")) {
            readTransform(j["transform"], o);
        }
        if (j.contains("rect")) {
            readRect(j["rect"], o);
        }
        if (j.contains("components")) {
            if (!j["components"].is_array()) {
                ctx.fail("\"components\" is a list");
            }
            for (const auto& c : j["components"]) {
                readComponent(c, o, scope);
            }
        }
        if (j.contains("overrides")) {
            // Comes after the template has been read, since the overrides find its components
            // through ids.
            applyOverrides(j["overrides"], innerScope, scope);
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) {
                ctx.fail("\"children\" is a list");
            }
            for (const auto& c : j["children"]) {
                // Children beside an "instance" are added to those the template already made.
                readObject(c, &o, scope);
            }
        }
        --nesting;
        ctx.objectPath = savedPath;
        return o;
    }

    SceneObject& readInstance(const Json& j, SceneObject* parent, const std::string& scope,
                              std::string& innerScope) {
        if (!j["instance"].is_string()) {
            ctx.fail("\"instance\" names a template");
        }
        const std::string templateName = j["instance"].get<std::string>();
        if (++depth > kMaxTemplateDepth) {
            ctx.fail("templates nest too deep (a template that contains itself?)");
        }
        auto known = templates.find(templateName);
        if (known == templates.end()) {
            auto text = loader.templates_ ? loader.templates_(templateName) : std::nullopt;
            if (!text) {
                ctx.fail("unknown template \"" + templateName + "\"");
            }
            std::string why;
            auto parsed = detail::parseOrTakeAhead(text->second, why);
            if (!parsed) {
                ctx.fail("template \"" + templateName + "\" (" + text->first + ") " + why);
            }
            if (!parsed->is_object() || !parsed->contains("object")) {
                ctx.fail("template \"" + templateName + "\" (" + text->first +
                         ") is not a template document");
            }
            known = templates.emplace(templateName, std::pair(text->first, std::move(*parsed))).first;
        }
        const std::string& origin = known->second.first;
        const Json& doc = known->second.second;
        // Ids inside an instance are reached from outside as "instanceId/innerId".
        const std::string instanceId = j.contains("id") && j["id"].is_string()
                                           ? j["id"].get<std::string>()
                                           : "#" + std::to_string(++instanceCounter);
        // An instance "door" in the scope "hall/" gives "hall/door/", so its inner id "knob"
        // becomes "hall/door/knob". Without an id, the first such instance gets "#1/".
        innerScope = scope + instanceId + "/";
        const ReadContext outer = ctx;
        ctx.file = origin;
        ctx.objectPath.clear();
        // A copy, because the name and id are changed here and the parsed template serves further
        // instances.
        Json object = doc["object"];
        if (j.contains("name")) {
            object["name"] = j["name"];
        }
        // The root goes by the instance's own id, which the outer readObject registers in the
        // outer scope.
        object.erase("id");
        ++nesting; // the instance's root is recorded by the caller
        SceneObject& o = readObject(object, parent, innerScope);
        --nesting;
        // Just these four are put back, and not the whole context: the references and validations
        // collected inside the template must stay for resolve.
        ctx.file = outer.file;
        ctx.objectPath = outer.objectPath;
        ctx.component = outer.component;
        ctx.field = outer.field;
        --depth;
        return o;
    }

    void applyOverrides(const Json& overrides, const std::string& innerScope, const std::string& scope) {
        if (!overrides.is_object()) {
            ctx.fail("\"overrides\" maps component ids of the template to field values");
        }
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            auto found = ids.find(innerScope + it.key());
            // ids holds scene objects as well as components. The cast gives null for an object, so
            // an override that names one is refused.
            Component* c = found == ids.end() ? nullptr : dynamic_cast<Component*>(found->second);
            if (!c || !c->typeInfo()) {
                ctx.fail("the template has no component with id \"" + it.key() + "\"");
            }
            ctx.component = c->typeInfo()->name;
            // Given the outer scope, so that a reference written in an override means an object
            // beside the instance and not one inside the template.
            readFields(*c, *c->typeInfo(), it.value(), scope);
            ctx.component.clear();
        }
    }

    // Runs once everything has been read, so it does not matter whether a reference points
    // forwards or backwards. The validations come last, when the references they may look at are
    // set. An unknown id throws and thereby undoes the load.
    void resolve() {
        for (auto& p : ctx.pending) {
            Object* target = nullptr;
            if (p.live) {
                target = detail::resolve(p.liveId); // a copy may point at objects outside it
            } else {
                auto it = ids.find(p.id);
                if (it == ids.end()) {
                    throw SceneFileError(p.where + ": no object or component has the id \"" + p.id + "\"");
                }
                target = it->second;
            }
            p.apply(target);
        }
        for (auto& v : ctx.validations) {
            v();
        }
    }
};

SceneLoader::SceneLoader(World& world, const TypeRegistry& registry, TemplateLookup templates)
    : world_(world), registry_(registry), templates_(std::move(templates)) {}

LoadResult SceneLoader::run(const std::string& origin, SceneObject* parent,
                            const std::function<void(Build&)>& body) {
    // Filled by position, so a member added or moved in Build needs the same change here. The
    // zeros are depth, nesting and instanceCounter.
    Build build{*this, {}, {}, {}, parent, {}, 0, 0, 0};
    for (auto& [name, document] : provided_) {
        // Documents handed in beforehand go into this load's cache, where readInstance looks
        // before it asks templates_. One without an "object" is dropped, and its name is then
        // looked up as usual. They serve one load, since provided_ is emptied below.
        if (document.second.is_object() && document.second.contains("object")) {
            build.templates.insert_or_assign(name, std::move(document));
        }
    }
    provided_.clear();
    build.ctx.file = origin;
    // Keeps the new objects from waking until their references are set. endBatch has to follow on
    // success and on failure, which is why errors are caught here and returned as a result.
    world_.beginBatch();
    LoadResult result;
    try {
        body(build);
        build.resolve();
        result.ok = true;
        result.roots = build.roots;
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
        // Nothing has woken yet: the half-built objects go without a trace.
        for (auto& h : build.made) {
            // Asked through the handle, because an object may already be gone by now.
            if (SceneObject* o = h.get()) {
                world_.destroyImmediate(*o);
            }
        }
    }
    world_.endBatch();
    return result;
}

// Reads each entry of "objects" as a root with an empty scope, so ids stay as written and must be
// unique across the scene. An empty list is a valid scene with no roots.
LoadResult SceneLoader::loadScene(const Json& document, const std::string& origin, SceneObject* parent) {
    return run(origin, parent, [&](Build& b) {
        checkKeys(document, {"name", "objects"}, "scene", b.ctx);
        if (!document.contains("objects") || !document["objects"].is_array()) {
            b.ctx.fail("a scene has a list \"objects\"");
        }
        for (const auto& o : document["objects"]) {
            b.readObject(o, parent, "");
        }
    });
}

// Gives one root. The member "template" is accepted, but its value is not used.
LoadResult SceneLoader::loadTemplate(const Json& document, const std::string& origin, SceneObject* parent) {
    return run(origin, parent, [&](Build& b) {
        checkKeys(document, {"template", "object"}, "template", b.ctx);
        if (!document.contains("object")) {
            b.ctx.fail("a template has one \"object\"");
        }
        b.readObject(document["object"], parent, "");
    });
}

// An unknown name or unreadable text comes back as a failed result before any object is made. The
// text is parsed again on each call, because the template cache lasts for one load.
LoadResult SceneLoader::instantiate(const std::string& templateName, SceneObject* parent) {
    auto text = templates_ ? templates_(templateName) : std::nullopt;
    if (!text) {
        return {false, "Unknown template \"" + templateName + "\"", {}};
    }
    std::string why;
    const auto doc = parseSceneDocument(text->second, why);
    if (!doc) {
        return {false, "\"" + text->first + "\" " + why, {}};
    }
    return loadTemplate(*doc, text->first, parent);
}

namespace {
// Has to number the whole tree before writeObject starts, since a field may refer to an object
// that is written later.
void assignIds(SceneObject& o, WriteContext& ctx) {
    // Objects and components share one count: a root with two components gets o1, c2 and c3, and
    // its first child o4. The right side is evaluated before the new entry is added, so the entry
    // does not count itself.
    ctx.ids[&o] = "o" + std::to_string(ctx.ids.size() + 1);
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        ctx.ids[o.component(i)] = "c" + std::to_string(ctx.ids.size() + 1);
    }
    for (auto* child : o.children()) {
        assignIds(*child, ctx);
    }
}

Json writeObject(SceneObject& o, WriteContext& ctx) {
    Json j;
    j["id"] = ctx.ids[&o];
    j["name"] = o.name();
    j["active"] = o.activeSelf();
    const Transform& t = o.transform();
    j["transform"] = {{"position", {t.localPosition.x, t.localPosition.y, t.localPosition.z}},
                      {"rotation", {t.localEulerAngles.x, t.localEulerAngles.y, t.localEulerAngles.z}},
                      {"scale", {t.localScale.x, t.localScale.y, t.localScale.z}}};
    // Left out for other objects, because reading the member would turn them into rectangles.
    if (o.rect().isRect) {
        const RectData& r = o.rect();
        j["rect"] = {{"anchorMin", {r.anchorMin.x, r.anchorMin.y}},
                     {"anchorMax", {r.anchorMax.x, r.anchorMax.y}},
                     {"pivot", {r.pivot.x, r.pivot.y}},
                     {"anchoredPosition", {r.anchoredPosition.x, r.anchoredPosition.y}},
                     {"size", {r.sizeDelta.x, r.sizeDelta.y}}};
    }
    Json components = Json::array();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        const TypeInfo* type = c->typeInfo();
        // Without type info there is no type name for readComponent to look up, so the component
        // is left out with a warning. A destroyed one is left out silently.
        if (!type || c->isDestroyed()) {
            if (!type) {
                Log::warning("Copy of " + o.path() + " leaves out a component that is not registered");
            }
            continue;
        }
        Json fields = Json::object();
        for (const auto& f : type->fields) {
            fields[f.name] = f.write(*c, ctx);
        }
        components.push_back(
            {{"type", type->name}, {"id", ctx.ids[c]}, {"enabled", c->enabled()}, {"fields", fields}});
    }
    j["components"] = components;
    Json children = Json::array();
    for (auto* child : o.children()) {
        if (!child->isDestroyed()) {
            children.push_back(writeObject(*child, ctx));
        }
    }
    j["children"] = children;
    return j;
}
} // namespace

// The numbering starts afresh for each call, so the ids mean something within this one document
// only.
Json SceneLoader::serialize(SceneObject& root) {
    WriteContext ctx;
    assignIds(root, ctx);
    return writeObject(root, ctx);
}

// Copies by writing the tree to JSON and loading that as a template. The copy thus passes the same
// checks as a file, and a failed one is removed again. References written by id lead to the new
// objects, because ids is filled from the copy.
LoadResult SceneLoader::clone(SceneObject& original, SceneObject* parent) {
    const Json object = serialize(original);
    return loadTemplate(Json{{"template", original.name()}, {"object", object}}, "copy of " + original.path(),
                        parent);
}

} // namespace engine
