#pragma once
// Components with owners, and the registry that stands in for run-time type information:
// classes by name, and per class its published properties, fields and event handlers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Exception.h"

namespace ui {

class TComponent;
class TClassInfo;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

// A value as a form description holds it.
struct TIdent {
    std::string Name;
    friend bool operator==(const TIdent&, const TIdent&) = default;
};
struct TValue;
using TValueList = std::vector<TValue>;
using TSetValue = std::vector<std::string>;
struct TValue {
    std::variant<std::int64_t, std::string, TIdent, bool, TSetValue, TValueList> V;
    friend bool operator==(const TValue&, const TValue&) = default;
};
std::string DescribeValueKind(const TValue& value);

class TComponent {
public:
    // `Owner` is the one that will destroy this component (Adopt); the component keeps no
    // link back to it.
    explicit TComponent(TComponent* /*Owner*/) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Destroys everything this component owns, newest first.
    virtual ~TComponent();

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    const std::string& ClassName() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The owner rule: this component destroys `component` in turn.
    void Adopt(std::unique_ptr<TComponent> component);

    bool Loading() const { return loading_; }
    bool Destroying() const { return destroying_; }

    // Called by the loader (LoadComponent): BeginLoading before it sets this component's
    // properties, Loaded once the whole tree is loaded and every field is there.
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }
    // Called by the loader: `child`, described inside this component's description, becomes
    // one of its children. A component that holds none refuses.
    virtual void InsertChild(TComponent& child);

protected:
    // Destroys what this component owns now; a class whose members its owned components
    // still use calls this first in its destructor.
    void DestroyComponents();

private:
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> components_;
    bool loading_ = false;
    bool destroying_ = false;
};

// Published description of a component class. Property setters report a bad value by
// throwing EReadError with a message about the value; the loader adds component and property.
class TClassInfo {
public:
    using Factory = std::function<std::unique_ptr<TComponent>(TComponent* Owner)>;
    using Setter = std::function<void(TComponent& target, const TValue& value, TComponent& root)>;
    using FieldSetter = std::function<void(TComponent& root, TComponent& value)>;
    using MethodBinder = std::function<TNotifyEvent(TComponent& root)>;

    struct FieldInfo {
        const TClassInfo* Type;
        FieldSetter Assign;
        std::function<bool(const TComponent& root)> Assigned;
    };

    TClassInfo(std::string name, const TClassInfo* parent, Factory factory = nullptr)
        : name_(std::move(name)), parent_(parent), factory_(std::move(factory)) {}

    const std::string& Name() const { return name_; }
    bool InheritsFrom(const TClassInfo& other) const;
    std::unique_ptr<TComponent> CreateInstance(TComponent* Owner) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }

    // Lookups walk up to the base classes; nullptr when the name is unknown.
    const Setter* FindProperty(std::string_view name) const;
    const FieldInfo* FindField(std::string_view name) const;
    const MethodBinder* FindMethod(std::string_view name) const;
    // The published fields of this class and its bases, by name.
    std::vector<std::pair<std::string, const FieldInfo*>> Fields() const;

    // Registration, typed by the setter or member it stores into.
    TClassInfo& Property(std::string name, Setter setter);
    template <class C>
    TClassInfo& Integer(std::string name, void (C::*set)(std::int32_t));
    template <class C>
    TClassInfo& Coordinate(std::string name, void (C::*set)(std::int32_t));
    template <class C>
    TClassInfo& Boolean(std::string name, void (C::*set)(bool));
    template <class C>
    TClassInfo& String(std::string name, void (C::*set)(std::string));
    template <class C>
    TClassInfo& Strings(std::string name, void (C::*set)(std::vector<std::string>));
    template <class C>
    TClassInfo& Set(std::string name, void (C::*set)(std::vector<std::string>));
    template <class C>
    TClassInfo& Event(std::string name, TNotifyEvent C::*event);
    template <class C, class F>
    TClassInfo& Field(std::string name, F* C::*field);
    template <class C>
    TClassInfo& Method(std::string name, void (C::*method)(TComponent* Sender));

private:
    // A property whose stream value is read by `read` and handed to the setter.
    template <class C, class Arg, class Read>
    TClassInfo& Typed(std::string name, void (C::*set)(Arg), Read read);

    std::string name_;
    const TClassInfo* parent_;
    Factory factory_;
    std::map<std::string, Setter, std::less<>> properties_;
    std::map<std::string, FieldInfo, std::less<>> fields_;
    std::map<std::string, MethodBinder, std::less<>> methods_;
};

// Classes that a form stream may create by name.
class ClassRegistry {
public:
    static void Register(const TClassInfo& info);
    static const TClassInfo* Find(std::string_view name);
};

// Typed reads of a stream value; each throws EReadError naming what it expected.
std::int32_t ValueAsInteger(const TValue& value);
// Positions and sizes: the layout scales them by the ratio of densities and adds them in 32
// bits, so a stream may give at most a million pixels either way (no screen comes near).
inline constexpr std::int32_t MaxStreamedCoordinate = 1'000'000;
std::int32_t ValueAsCoordinate(const TValue& value);
bool ValueAsBoolean(const TValue& value);
std::string ValueAsString(const TValue& value);
std::string ValueAsIdent(const TValue& value);
std::vector<std::string> ValueAsSet(const TValue& value);
std::vector<std::string> ValueAsStrings(const TValue& value);

// ---- template definitions ----

template <class C, class Arg, class Read>
TClassInfo& TClassInfo::Typed(std::string name, void (C::*set)(Arg), Read read) {
    return Property(std::move(name), [set, read](TComponent& t, const TValue& v, TComponent&) {
        (static_cast<C&>(t).*set)(read(v));
    });
}

template <class C>
TClassInfo& TClassInfo::Integer(std::string name, void (C::*set)(std::int32_t)) {
    return Typed(std::move(name), set, ValueAsInteger);
}

template <class C>
TClassInfo& TClassInfo::Coordinate(std::string name, void (C::*set)(std::int32_t)) {
    return Typed(std::move(name), set, ValueAsCoordinate);
}

template <class C>
TClassInfo& TClassInfo::Boolean(std::string name, void (C::*set)(bool)) {
    return Typed(std::move(name), set, ValueAsBoolean);
}

template <class C>
TClassInfo& TClassInfo::String(std::string name, void (C::*set)(std::string)) {
    return Typed(std::move(name), set, ValueAsString);
}

template <class C>
TClassInfo& TClassInfo::Strings(std::string name, void (C::*set)(std::vector<std::string>)) {
    return Typed(std::move(name), set, ValueAsStrings);
}

template <class C>
TClassInfo& TClassInfo::Set(std::string name, void (C::*set)(std::vector<std::string>)) {
    return Typed(std::move(name), set, ValueAsSet);
}

template <class C>
TClassInfo& TClassInfo::Event(std::string name, TNotifyEvent C::*event) {
    return Property(std::move(name), [event](TComponent& t, const TValue& v, TComponent& root) {
        const std::string method = ValueAsIdent(v);
        const MethodBinder* bind = root.ClassInfo().FindMethod(method);
        if (!bind) throw EReadError("no published method " + method + " in " + root.ClassName());
        static_cast<C&>(t).*event = (*bind)(root);
    });
}

template <class C, class F>
TClassInfo& TClassInfo::Field(std::string name, F* C::*field) {
    fields_.insert_or_assign(std::move(name),
                             FieldInfo{&F::StaticClassInfo(),
                                       [field](TComponent& root, TComponent& value) {
                                           static_cast<C&>(root).*field = &static_cast<F&>(value);
                                       },
                                       [field](const TComponent& root) { return static_cast<const C&>(root).*field != nullptr; }});
    return *this;
}

template <class C>
TClassInfo& TClassInfo::Method(std::string name, void (C::*method)(TComponent* Sender)) {
    methods_.insert_or_assign(std::move(name), [method](TComponent& root) -> TNotifyEvent {
        C* self = &static_cast<C&>(root);
        return [self, method](TComponent* Sender) { (self->*method)(Sender); };
    });
    return *this;
}

}  // namespace ui
