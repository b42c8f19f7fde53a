/*
 * Finds component types, fields and operations by name, and converts field values between JSON and
 * memory. The registry owns the type records and hands out plain pointers to them. Plain values
 * are read at once, while a reference to another object is queued in the read context with a
 * callback that finishes the work when given that object. Writing turns an object into an id if it
 * belongs to the written tree, and into a live handle otherwise. Reading problems throw with the
 * place in the file, whereas a failed operation call is logged and returns false.
 */
#include "engine/reflection.hpp"

#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

// ---- registry -------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

// Matches the exact type only: a derived class is not found through its base.
const TypeInfo* TypeRegistry::find(std::type_index type) const {
    for (const auto& t : types_) {
        if (t->type == type) {
            return t.get();
        }
    }
    return nullptr;
}

TypeInfo* TypeRegistry::findMutable(std::type_index type) {
    // The cast is sound because the registry holds its records as non-const objects.
    return const_cast<TypeInfo*>(std::as_const(*this).find(type));
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) {
        out.push_back(t.get());
    }
    return out;
}

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    // A repeated name is logged but still added. Lookup by name keeps giving the earlier record,
    // while lookup by type can reach the later one.
    if (const TypeInfo* clash = find(info->name)) {
        Log::error("Component type name registered twice: " + clash->name);
    }
    types_.push_back(std::move(info));
    // The record has its own allocation, so this reference stays good when types_ grows.
    return *types_.back();
}

const TypeInfo* findTypeInfo(const std::type_info& type) {
    return TypeRegistry::global().find(type);
}

const FieldInfo* TypeInfo::findField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

// Script bindings keep the returned pointer, so an operation record must stay where it is for as
// long as bindings use it.
const OperationInfo* TypeInfo::findOperation(std::string_view operationName) const {
    for (const auto& o : operations) {
        if (o.name == operationName) {
            return &o;
        }
    }
    return nullptr;
}

// The target has to be of the type this record describes; that is not checked here. True means the
// operation was invoked.
bool TypeInfo::call(Component& target, std::string_view operationName, const Value& argument) const {
    const OperationInfo* op = findOperation(operationName);
    if (!op) {
        Log::error(name + " has no operation " + std::string(operationName));
        return false;
    }
    Value arg;
    // Converted before the call, so invoke receives the kind of argument the operation declares.
    if (!coerceValue(argument, op->arg, arg)) {
        Log::error(name + "." + op->name + " takes " + argKindName(op->arg));
        return false;
    }
    op->invoke(target, arg);
    return true;
}

// ---- contexts -------------------------------------------------------------------------------

std::string ReadContext::where() const {
    // Empty parts are left out: file a.json with component Label and nothing else set gives
    // "a.json", component Label.
    std::string out = "\"" + file + "\"";
    if (!objectPath.empty()) {
        out += ", object \"" + objectPath + "\"";
    }
    if (!component.empty()) {
        out += ", component " + component;
    }
    if (!field.empty()) {
        out += ", field " + field;
    }
    return out;
}

void ReadContext::fail(const std::string& what) const {
    // Throwing means control does not come back, and the codecs rely on it: the code after a check
    // takes the check as passed.
    throw SceneFileError(where() + ": " + what);
}

void ReadContext::resolveLater(std::string id, std::function<void(Object*)> apply) {
    // where() is taken now, because the context may describe another field by the time a problem
    // with this reference shows up.
    pending.push_back({std::move(id), false, {}, std::move(apply), where()});
}

void ReadContext::resolveLive(detail::HandleId id, std::function<void(Object*)> apply) {
    pending.push_back({{}, true, id, std::move(apply), where()});
}

// Null stays null, an object with a known id gives {"ref": id}, and another one with index 5 and
// generation 2 gives {"live": [5, 2]}.
Json WriteContext::reference(const Object* object) const {
    if (!object) {
        return nullptr;
    }
    if (auto it = ids.find(object); it != ids.end()) {
        return Json{{"ref", it->second}};
    }
    // Outside the written tree: only meaningful within this run (copies of live objects).
    const auto id = object->handleId();
    return Json{{"live", Json::array({id.index, id.generation})}};
}

// ---- codecs ---------------------------------------------------------------------------------

namespace {
float readNumber(const Json& j, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.fail("expected numbers");
    }
    return j.get<float>();
}

float hexChannel(const std::string& s, std::size_t at) {
    unsigned value = 0;
    // Needs two hex digits at this position, which the caller has checked. In "#FF8000", position
    // 3 reads 80, which is 128, and gives about 0.502.
    std::sscanf(s.c_str() + at, "%2x", &value);
    return static_cast<float>(value) / 255.0f;
}
} // namespace

void FieldCodec<Vec2>::read(const Json& j, Vec2& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 2) {
        ctx.fail("expected [x, y]");
    }
    // Both numbers are read before v is assigned, so a bad element leaves the old value in place.
    v = {readNumber(j[0], ctx), readNumber(j[1], ctx)};
}

void FieldCodec<Vec3>::read(const Json& j, Vec3& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 3) {
        ctx.fail("expected [x, y, z]");
    }
    v = {readNumber(j[0], ctx), readNumber(j[1], ctx), readNumber(j[2], ctx)};
}

void FieldCodec<Color>::read(const Json& j, Color& v, ReadContext& ctx) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        // The size test comes first because begin() + 1 would lie past the end of an empty string.
        const bool hexDigits = s.size() > 1 && std::all_of(s.begin() + 1, s.end(), [](char c) {
                                   return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                               });
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9) || !hexDigits) {
            ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        // "#FF800080" gives 1, 0.502, 0 and alpha 0.502; with six digits the alpha is 1.
        v = {hexChannel(s, 1), hexChannel(s, 3), hexChannel(s, 5), s.size() == 9 ? hexChannel(s, 7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.fail("expected a colour [r, g, b, a] or \"#RRGGBBAA\"");
    }
    // Array channels are taken as written, neither clamped nor divided by 255.
    v = {readNumber(j[0], ctx), readNumber(j[1], ctx), readNumber(j[2], ctx),
         j.size() == 4 ? readNumber(j[3], ctx) : 1.0f};
}

void FieldCodec<AssetRef>::read(const Json& j, AssetRef& v, ReadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) {
        ctx.fail("expected an asset path");
    }
    // Only the path is stored; nothing is loaded or looked for at this point.
    v.path = j.get<std::string>();
}

void FieldCodec<TemplateRef>::read(const Json& j, TemplateRef& v, ReadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) {
        ctx.fail("expected a template name");
    }
    v.name = j.get<std::string>();
}

namespace {
Value jsonToValue(const Json& j, ReadContext& ctx) {
    if (j.is_boolean()) {
        return j.get<bool>();
    }
    // Must come before the general number test, which is true for integers as well: 3 becomes an
    // int and 3.0 a float.
    if (j.is_number_integer()) {
        return j.get<int>();
    }
    if (j.is_number()) {
        return j.get<float>();
    }
    if (j.is_string()) {
        return j.get<std::string>();
    }
    // Null, lists and objects end here; fail() throws, so no return value is needed.
    ctx.fail("an argument is a bool, a number or a text");
}

Json valueToJson(const Value& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) {
                return nullptr;
            } else {
                return x;
            }
        },
        v);
}
} // namespace

void FieldCodec<ScriptEvent>::read(const Json& j, ScriptEvent& v, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.fail("expected a list of bindings");
    }
    // The list in the file replaces earlier bindings rather than adding to them.
    v = ScriptEvent{};
    for (const auto& b : j) {
        // A live binding is written with a null target, so the text target is demanded only of the
        // others.
        const bool live =
            b.is_object() && b.contains("live") && b["live"].is_array() && b["live"].size() == 2;
        if (!b.is_object() || (!live && (!b.contains("target") || !b["target"].is_string())) ||
            !b.contains("operation") || !b["operation"].is_string()) {
            ctx.fail("a binding is {\"target\": \"id\", \"operation\": \"Name\"}");
        }
        const std::string op = b["operation"].get<std::string>();
        const bool hasArg = b.contains("argument");
        const Value arg = hasArg ? jsonToValue(b["argument"], ctx) : Value{};
        // v is held by reference, so the event must stay at its address until the callback has
        // run. The rest is copied, since the JSON and the context's position do not last that
        // long.
        auto apply = [&v, op, hasArg, arg, where = ctx.where()](Object* o) {
            Component* target = dynamic_cast<Component*>(o);
            if (auto* so = dynamic_cast<SceneObject*>(o)) {
                // An object as target: its first component that has the operation.
                for (std::size_t i = 0; i < so->componentCount() && !target; ++i) {
                    // A component given directly skips this loop. Otherwise the loop stops at the
                    // first match, so component order decides between two that share an operation.
                    const TypeInfo* t = so->component(i)->typeInfo();
                    if (t && t->findOperation(op)) {
                        target = so->component(i);
                    }
                }
            }
            const TypeInfo* type = target ? target->typeInfo() : nullptr;
            const OperationInfo* info = type ? type->findOperation(op) : nullptr;
            // Also catches a null object, which leaves both target and info null.
            if (!info) {
                throw SceneFileError(where + ": the binding's target has no operation " + op);
            }
            Value coerced;
            // The kind of argument is known only once the target's operation is found, so the
            // conversion waits until here.
            if (hasArg && !coerceValue(arg, info->arg, coerced)) {
                throw SceneFileError(where + ": " + op + " takes " + argKindName(info->arg));
            }
            v.addBinding({Handle<Component>(target), info, hasArg ? coerced : Value{}, hasArg});
        };
        if (live) {
            ctx.resolveLive({b["live"][0].get<std::uint32_t>(), b["live"][1].get<std::uint32_t>()}, apply);
        } else {
            ctx.resolveLater(b["target"].get<std::string>(), apply);
        }
    }
}

Json FieldCodec<ScriptEvent>::write(const ScriptEvent& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& b : v.bindings()) {
        // Bindings lacking a target or an operation are left out, since reading needs both.
        if (!b.target || !b.operation) {
            continue;
        }
        Json ref = ctx.reference(b.target.get());
        Json binding = {{"target", ref.contains("ref") ? ref["ref"] : Json()},
                        {"operation", b.operation->name}};
        // For a live object the result is {"target": null, "live": [5, 2], "operation": "Name"},
        // the form that read() accepts without a text target.
        if (ref.contains("live")) {
            binding["target"] = nullptr;
            binding["live"] = ref["live"];
        }
        if (b.hasArgument) {
            binding["argument"] = valueToJson(b.argument);
        }
        out.push_back(binding);
    }
    return out;
}

} // namespace engine
