/*
 * Turns C++ member pointers into tables of names and type-erased functions, so that components
 * whose concrete type is known only at run time can be created, filled from JSON, written back and
 * operated by name. TypeRegistry::add makes one TypeInfo per component type and hands it to the
 * type's own reflect through a TypeBuilder. Each field call picks a FieldCodec from the member's
 * type at compile time and wraps its read and write in lambdas. Reading stores plain values at
 * once, but references to objects are queued in the ReadContext and applied later, so fields must
 * stay at their addresses until then.
 */
#pragma once
// Reflection: each component type registers its name, its serialisable fields (the values a scene
// file sets) and its operations (what buttons bind to and the debug panel lists).
//
//   class Spinner : public engine::Component {
//   public:
//       float m_speed = 1;
//       engine::Handle<engine::SceneObject> m_target;
//       void Spin();
//       static void reflect(engine::TypeBuilder<Spinner>& t) {
//           t.field("m_speed", &Spinner::m_speed)
//            .field("m_target", &Spinner::m_target)
//            .operation("Spin", &Spinner::Spin, "Debug");
//       }
//   };
//   engine::TypeRegistry::global().add<Spinner>("Spinner");

#include "engine/event.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"
#include "engine/value.hpp"

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// A picture, mesh or other asset named by its path inside the content.
struct AssetRef {
    // AssetRef and TemplateRef each wrap a single string, but as separate types: the codec is
    // chosen by the member's type, and a plain std::string would be handled as text.
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetRef&) const = default;
};

// A template (prefab) named by its name; instantiated at run time by the scene manager.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// A mistake in a scene file. Thrown inside the loader only; the loader reports it as text.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the loader knows while it reads one field, so that a mistake names file, object and field.
class ReadContext {
public:
    std::string file;
    std::string objectPath;
    std::string component;
    // The list and array codecs lengthen this while they read an element, for example to
    // "m_rows[1][0]" for nested lists, and put the old value back afterwards.
    std::string field;

    // The codecs rely on this never returning: after a failed type check they go straight on to
    // get the value, so a variant that returned would convert JSON of the wrong type.
    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;
    // References are resolved once every object of the file exists.
    void resolveLater(std::string id, std::function<void(Object*)> apply);
    void resolveLive(detail::HandleId id, std::function<void(Object*)> apply);

    struct Pending {
        std::string id;
        bool live = false;
        detail::HandleId liveId{};
        // May be handed null, which a handle field takes as an empty reference, and may throw
        // SceneFileError when the object is of the wrong kind.
        std::function<void(Object*)> apply;
        std::string where;
    };
    std::vector<Pending> pending;
    std::vector<std::function<void()>> validations; // run after references resolve
};

// What the writer knows: which objects belong to the tree being written, under which ids.
class WriteContext {
public:
    // Keyed by address, so the map is good only while the objects being written are alive.
    std::map<const Object*, std::string> ids;
    Json reference(const Object* object) const;
};

// Declared without a body, so registering a member of a type that has no codec fails to compile.
// Enable is the slot through which one specialisation can cover a whole family, such as all enums.
template <class F, class Enable = void>
struct FieldCodec; // read(json, F&, ReadContext&), write(const F&, WriteContext&), name()

// read and write cast the Component to the registered type without a check, so they must be given
// only components of the type whose TypeInfo holds this entry.
struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const Json&, ReadContext&)> read;
    std::function<Json(const Component&, WriteContext&)> write;
};

struct OperationInfo {
    std::string name;
    std::string category;
    ArgKind arg = ArgKind::None;
    // Takes the argument out with std::get, which does not convert, so the Value must already hold
    // the type that arg states. The component is cast unchecked, as for fields.
    std::function<void(Component&, const Value&)> invoke;
};

struct TypeInfo {
    std::string name;
    // typeid(void) only fills the place until TypeRegistry::add sets the real type, as
    // std::type_index has no default constructor.
    std::type_index type = typeid(void);
    int executionOrder = 0;
    bool wantsUpdate = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* findField(std::string_view fieldName) const;
    const OperationInfo* findOperation(std::string_view operationName) const;
    // Calls a registered operation by name; false (and a log line) when it does not exist or the
    // argument does not fit.
    bool call(Component& target, std::string_view operationName, const Value& argument = {}) const;
};

// Appends to the TypeInfo it refers to and returns itself for chaining. Entries keep the order of
// the calls in reflect, and names are not compared, so registering one twice leaves two entries.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C is deduced apart from T because a pointer to an inherited member has the base class's
    // type. The constraint therefore lets a component register fields declared in its bases.
    template <class C, class F>
    requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<F>::name();
        // Captures only the member pointer, not an instance, so one FieldInfo serves every
        // component of type T.
        f.read = [member](Component& c, const Json& j, ReadContext& ctx) {
            FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c, WriteContext& ctx) {
            return FieldCodec<F>::write(static_cast<const T&>(c).*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The function's parameter picks the overload, and with it the ArgKind: void f() gives None,
    // void f(int) gives Int. A member function that is itself overloaded with several of these
    // signatures makes the call ambiguous and needs a cast.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& operation(std::string name, void (C::*fn)(),
                                                            std::string category = {}) {
        return add(std::move(name), std::move(category), ArgKind::None,
                   [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& operation(std::string name, void (C::*fn)(bool),
                                                            std::string category = {}) {
        return add(std::move(name), std::move(category), ArgKind::Bool,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(std::get<bool>(v)); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& operation(std::string name, void (C::*fn)(int),
                                                            std::string category = {}) {
        return add(std::move(name), std::move(category), ArgKind::Int,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(std::get<int>(v)); });
    }
    // A Value holding the int 3 does not pass as 3.0f here; std::get throws, so a caller has to
    // convert it before invoke.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& operation(std::string name, void (C::*fn)(float),
                                                            std::string category = {}) {
        return add(std::move(name), std::move(category), ArgKind::Float,
                   [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(std::get<float>(v)); });
    }
    // The string still belongs to the Value, so a function that wants to keep the text must copy
    // it.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder&
    operation(std::string name, void (C::*fn)(const std::string&), std::string category = {}) {
        return add(std::move(name), std::move(category), ArgKind::Text, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(v));
        });
    }

    TypeBuilder& executionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    TypeBuilder& add(std::string name, std::string category, ArgKind arg,
                     std::function<void(Component&, const Value&)> invoke) {
        info_.operations.push_back({std::move(name), std::move(category), arg, std::move(invoke)});
        return *this;
    }
    TypeInfo& info_;
};

// Owns each TypeInfo through its own allocation, so references handed out by add stay valid when
// the vector grows with later registrations.
class TypeRegistry {
public:
    static TypeRegistry& global();

    // Keyed by the C++ type: adding a type again returns the first entry untouched, ignores the
    // new name and does not run reflect again. After add<T>("A"), add<T>("B") still gives the
    // entry named "A".
    template <class T>
    TypeInfo& add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        if (TypeInfo* existing = findMutable(typeid(T))) {
            return *existing;
        }
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->wantsUpdate = overridesUpdate<T>();
        // Needs a default constructor that can be called from here; the new component holds its
        // C++ defaults until fields are read into it.
        info->create = [] {
            return std::unique_ptr<Component>(new T());
        };
        TypeBuilder<T> builder(*info);
        // reflect is optional, and this test is also false when it is private or takes another
        // builder type. A subclass that merely inherits its base's reflect is therefore registered
        // without fields or operations, since TypeBuilder<T> does not convert to the base's
        // builder; it needs a reflect of its own.
        if constexpr (requires { T::reflect(builder); }) {
            T::reflect(builder);
        }
        // Inserted only once filled, so an exception out of reflect leaves no half-described type
        // in the registry.
        return insert(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<const TypeInfo*> all() const;

private:
    TypeInfo* findMutable(std::type_index type);
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

// ---- field codecs ---------------------------------------------------------------------------

namespace detail {
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
} // namespace detail

template <>
struct FieldCodec<bool> {
    static const char* name() { return "bool"; }
    static void read(const Json& j, bool& v, ReadContext& ctx) {
        // Strict on purpose of type: the numbers 0 and 1 are refused, not read as false and true.
        if (!j.is_boolean()) {
            ctx.fail("expected true or false");
        }
        v = j.get<bool>();
    }
    static Json write(const bool& v, WriteContext&) { return v; }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static const char* name() { return std::is_signed_v<I> ? "int" : "unsigned int"; }
    static void read(const Json& j, I& v, ReadContext& ctx) {
        // Goes by how the number is stored, not by its value, so 3.0 is refused although it is
        // whole.
        if (!j.is_number_integer()) {
            ctx.fail("expected a whole number");
        }
        if constexpr (std::is_signed_v<I>) {
            const auto raw = j.get<long long>();
            // Compared at 64 bits before narrowing, because a direct cast would silently change
            // the value: 70000 in a 16-bit field would become 4464.
            if (raw < static_cast<long long>(std::numeric_limits<I>::min()) ||
                raw > static_cast<long long>(std::numeric_limits<I>::max())) {
                ctx.fail("number out of range");
            }
            v = static_cast<I>(raw);
        } else {
            // The JSON parser stores numbers without a minus sign as unsigned, so -1 from a file
            // takes the other branch. So does a Json built in code from a signed 5, which must be
            // made from an unsigned value to be accepted.
            if (j.is_number_unsigned()) {
                const auto raw = j.get<unsigned long long>();
                if (raw > static_cast<unsigned long long>(std::numeric_limits<I>::max())) {
                    ctx.fail("number out of range");
                }
                v = static_cast<I>(raw);
            } else {
                ctx.fail("expected a number that is not negative");
            }
        }
    }
    static Json write(const I& v, WriteContext&) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static const char* name() { return "float"; }
    static void read(const Json& j, F& v, ReadContext& ctx) {
        // Whole numbers are welcome too, so a file may say 3 for 3.0.
        if (!j.is_number()) {
            ctx.fail("expected a number");
        }
        v = j.get<F>();
    }
    // JSON numbers are held as double, so a float 0.1 is dumped as 0.10000000149011612; it reads
    // back as the same float.
    static Json write(const F& v, WriteContext&) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* name() { return "enumeration"; }
    static void read(const Json& j, E& v, ReadContext& ctx) {
        if (!j.is_number_integer()) {
            ctx.fail("expected the integer value of an enumerator");
        }
        v = static_cast<E>(j.get<std::underlying_type_t<E>>());
    }
    // Files hold the number, not the enumerator's name, so reordering or renumbering an enum
    // changes what existing files mean.
    static Json write(const E& v, WriteContext&) { return static_cast<std::underlying_type_t<E>>(v); }
};

template <>
struct FieldCodec<std::string> {
    static const char* name() { return "text"; }
    static void read(const Json& j, std::string& v, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.fail("expected a text");
        }
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<Vec2> {
    static const char* name() { return "vector2"; }
    static void read(const Json& j, Vec2& v, ReadContext& ctx);
    static Json write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static const char* name() { return "vector3"; }
    static void read(const Json& j, Vec3& v, ReadContext& ctx);
    static Json write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels 0..1.
template <>
struct FieldCodec<Color> {
    static const char* name() { return "colour"; }
    static void read(const Json& j, Color& v, ReadContext& ctx);
    // Writing uses the list form whichever form was read, so "#FF0000" comes back as [1, 0, 0, 1]
    // once saved.
    static Json write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<AssetRef> {
    static const char* name() { return "asset"; }
    static void read(const Json& j, AssetRef& v, ReadContext& ctx);
    // An unset asset is written as null, not as an empty text; templates below do the same.
    static Json write(const AssetRef& v, WriteContext&) { return v.path.empty() ? Json() : Json(v.path); }
};

template <>
struct FieldCodec<TemplateRef> {
    static const char* name() { return "template"; }
    static void read(const Json& j, TemplateRef& v, ReadContext& ctx);
    static Json write(const TemplateRef& v, WriteContext&) { return v.name.empty() ? Json() : Json(v.name); }
};

template <class T>
struct FieldCodec<Handle<T>> {
    static const char* name() {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return "object reference";
        } else {
            return "component reference";
        }
    }
    static void read(const Json& j, Handle<T>& h, ReadContext& ctx) {
        // Cleared first, so that null, or a reference that fails later, does not leave the
        // previous target in place.
        h.reset();
        if (j.is_null()) {
            return;
        }
        // Holds the address of the handle itself, so the component, or the list the handle sits
        // in, must not move or be destroyed before the reference resolves. The place is taken as
        // text now, because the context will have gone on to other fields by then.
        auto apply = [&h, where = ctx.where()](Object* o) {
            T* target = nullptr;
            if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
                target = dynamic_cast<T*>(o);
            } else {
                target = dynamic_cast<T*>(o);
                if (!target) {
                    // A component field may name the object instead of the component: the object's
                    // component of type T is then used.
                    if (auto* so = dynamic_cast<SceneObject*>(o)) {
                        target = so->getComponent<T>();
                    }
                }
            }
            // Only an object of the wrong kind is an error here; null passes and leaves the handle
            // empty. It throws directly instead of using ctx.fail, since the saved place is the
            // right one to report.
            if (!target && o) {
                throw SceneFileError(where + ": the reference does not name a " + name());
            }
            h = Handle<T>(target);
        };
        // Two forms are taken: {"ref": "id"} names an object by its text id, and {"live": [a, b]}
        // carries the two numbers of a HandleId.
        if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
            ctx.resolveLater(j["ref"].get<std::string>(), apply);
        } else if (j.is_object() && j.contains("live") && j["live"].is_array() && j["live"].size() == 2) {
            ctx.resolveLive({j["live"][0].get<std::uint32_t>(), j["live"][1].get<std::uint32_t>()}, apply);
        } else {
            ctx.fail("expected null or {\"ref\": \"id\"}");
        }
    }
    static Json write(const Handle<T>& h, WriteContext& ctx) { return ctx.reference(h.get()); }
};

template <class E, class A>
struct FieldCodec<std::vector<E, A>> {
    static const char* name() { return "list"; }
    static void read(const Json& j, std::vector<E, A>& v, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.fail("expected a list");
        }
        v.clear();
        // Sized once before any element is read, because handle elements queue their own addresses
        // and growing the list step by step would leave those dangling. Clearing first makes every
        // element start from its default.
        v.resize(j.size());
        const std::string field = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<E>::read(j[i], v[i], ctx);
        }
        ctx.field = field;
    }
    static Json write(const std::vector<E, A>& v, WriteContext& ctx) {
        Json out = Json::array();
        for (const auto& e : v) {
            out.push_back(FieldCodec<E>::write(e, ctx));
        }
        return out;
    }
};

template <class E, std::size_t N>
struct FieldCodec<std::array<E, N>> {
    static const char* name() { return "array"; }
    static void read(const Json& j, std::array<E, N>& v, ReadContext& ctx) {
        // A shorter list is accepted and the elements past its end keep their present values: two
        // values for an array of four set the first two only. A longer one is refused before
        // anything is stored, which also keeps v[i] in bounds.
        if (!j.is_array() || j.size() > N) {
            ctx.fail("expected a list of at most " + std::to_string(N) + " values");
        }
        const std::string field = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<E>::read(j[i], v[i], ctx);
        }
        ctx.field = field;
    }
    // Writes all N elements, including those a shorter list in the file had left at their
    // defaults.
    static Json write(const std::array<E, N>& v, WriteContext& ctx) {
        Json out = Json::array();
        for (const auto& e : v) {
            out.push_back(FieldCodec<E>::write(e, ctx));
        }
        return out;
    }
};

// Bindings: [{"target": "id", "operation": "Name", "argument": value}]; argument optional.
template <>
struct FieldCodec<ScriptEvent> {
    static const char* name() { return "event"; }
    static void read(const Json& j, ScriptEvent& v, ReadContext& ctx);
    // Takes the context because the target of a binding is written as an object's id.
    static Json write(const ScriptEvent& v, WriteContext& ctx);
};

} // namespace engine
