// Components with owners, stream values read as their kinds, and the class registry.
#include "Components.h"

#include <limits>

namespace ui {

// ---- values ----

std::string DescribeValueKind(const TValue& value) {
    // The numbers are positions in TValue::V's variant, so reordering its alternatives means
    // reordering these cases; index 5, the list, falls to the default.
    switch (value.V.index()) {
    case 0: return "an integer";
    case 1: return "a string";
    case 2: return "an identifier";
    case 3: return "a boolean";
    case 4: return "a set";
    default: return "a list";
    }
}

namespace {
// Since this never returns, callers dereference their get_if pointer after the check without
// another branch.
[[noreturn]] void WrongKind(const char* expected, const TValue& got) {
    throw EReadError(std::string("expected ") + expected + ", found " + DescribeValueKind(got));
}
}  // namespace

std::int32_t ValueAsInteger(const TValue& value) {
    const auto* i = std::get_if<std::int64_t>(&value.V);
    if (!i) WrongKind("an integer", value);
    // Compared while still 64 bits wide, because the cast below would wrap: 2147483648 is refused
    // here instead of turning into -2147483648.
    if (*i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
        throw EReadError("integer " + std::to_string(*i) + " is out of range");
    return static_cast<std::int32_t>(*i);
}

std::int32_t ValueAsCoordinate(const TValue& value) {
    const std::int32_t n = ValueAsInteger(value);
    // Both limits are themselves allowed: 1000000 passes and 1000001 throws.
    if (n < -MaxStreamedCoordinate || n > MaxStreamedCoordinate)
        throw EReadError("coordinate " + std::to_string(n) + " is out of range (-" + std::to_string(MaxStreamedCoordinate) +
                         " to " + std::to_string(MaxStreamedCoordinate) + ")");
    return n;
}

bool ValueAsBoolean(const TValue& value) {
    const auto* b = std::get_if<bool>(&value.V);
    if (!b) WrongKind("True or False", value);
    return *b;
}

std::string ValueAsString(const TValue& value) {
    const auto* s = std::get_if<std::string>(&value.V);
    if (!s) WrongKind("a string", value);
    return *s;
}

std::string ValueAsIdent(const TValue& value) {
    const auto* id = std::get_if<TIdent>(&value.V);
    if (!id) WrongKind("an identifier", value);
    return id->Name;
}

std::vector<std::string> ValueAsSet(const TValue& value) {
    const auto* s = std::get_if<TSetValue>(&value.V);
    if (!s) WrongKind("a set", value);
    return *s;
}

// An empty list gives no lines, while a single item that isn't a string rejects the whole list.
std::vector<std::string> ValueAsStrings(const TValue& value) {
    const auto* list = std::get_if<TValueList>(&value.V);
    if (!list) WrongKind("a list of strings", value);
    std::vector<std::string> lines;
    lines.reserve(list->size());
    for (const TValue& item : *list) lines.push_back(ValueAsString(item));
    return lines;
}

// ---- components ----

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::InsertChild(TComponent& /*child*/) { throw EReadError(Name() + " cannot hold child controls"); }

// Popping from the back one at a time fixes the order, newest first, which clearing the vector
// would not promise. A derived destructor may call this early; the base destructor's second call
// then finds nothing left.
void TComponent::DestroyComponents() {
    destroying_ = true;
    while (!components_.empty()) components_.pop_back();
}

const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info("TComponent", nullptr);
    return info;
}

const std::string& TComponent::ClassName() const { return ClassInfo().Name(); }

void TComponent::Adopt(std::unique_ptr<TComponent> component) {
    components_.push_back(std::move(component));
}

// ---- class information ----

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Compares addresses, not names, so it relies on each class having a single info object; a
    // class counts as inheriting from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

std::unique_ptr<TComponent> TClassInfo::CreateInstance(TComponent* Owner) const {
    // Classes registered without a factory, such as TComponent itself, can be described and
    // inherited from but not instantiated.
    if (!factory_) throw EReadError("class " + name_ + " cannot be created from a form stream");
    return factory_(Owner);
}

// The search starts at the most derived class, so a property registered there hides one of the
// same name in a base. The result points into that class's map and is valid as long as the class
// info lives.
const TClassInfo::Setter* TClassInfo::FindProperty(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (auto it = c->properties_.find(name); it != c->properties_.end()) return &it->second;
    return nullptr;
}

const TClassInfo::FieldInfo* TClassInfo::FindField(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (auto it = c->fields_.find(name); it != c->fields_.end()) return &it->second;
    return nullptr;
}

// Derived fields come before base ones. Unlike FindField, this doesn't hide anything: a name
// registered in both a class and its base appears twice.
std::vector<std::pair<std::string, const TClassInfo::FieldInfo*>> TClassInfo::Fields() const {
    std::vector<std::pair<std::string, const FieldInfo*>> all;
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const auto& [name, field] : c->fields_) all.emplace_back(name, &field);
    return all;
}

const TClassInfo::MethodBinder* TClassInfo::FindMethod(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (auto it = c->methods_.find(name); it != c->methods_.end()) return &it->second;
    return nullptr;
}

// Registering a name again in the same class replaces its setter. Returning the object lets
// registrations be chained.
TClassInfo& TClassInfo::Property(std::string name, Setter setter) {
    properties_.insert_or_assign(std::move(name), std::move(setter));
    return *this;
}

// ---- registry ----

namespace {
// Built on first use, so registration works even during static initialisation, whatever the order
// of the source files.
std::map<std::string, const TClassInfo*, std::less<>>& Classes() {
    static std::map<std::string, const TClassInfo*, std::less<>> classes;
    return classes;
}
}  // namespace

// Only the address is kept, so the info must outlive every lookup. Repeating a registration just
// overwrites the entry, which lets each new application register the standard classes again.
void ClassRegistry::Register(const TClassInfo& info) { Classes().insert_or_assign(info.Name(), &info); }

const TClassInfo* ClassRegistry::Find(std::string_view name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : it->second;
}

}  // namespace ui
