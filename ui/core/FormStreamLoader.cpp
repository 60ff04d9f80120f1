// Loading a component from a form stream's tree: its properties, its children and its fields.
#include <string>

#include "Components.h"
#include "FormStream.h"

namespace ui {

namespace {

// Builds a live component tree from a parsed form description, giving up with EReadError at the
// first mismatch. The public Load checks the class and names the root, then the private Load sets
// each component's properties and recurses through LoadChild, which creates children owned by the
// root. Both record components in loading_, whose Loaded calls wait until the whole tree and the
// root's fields are complete.
class Loader {
public:
    explicit Loader(TComponent& root) : root_(root) {}

    void Load(const FormObject& tree) {
        if (tree.ClassName != root_.ClassName())
            Fail(tree.Name, "", "the stream describes a " + tree.ClassName + ", not a " + root_.ClassName());
        root_.SetName(tree.Name);
        Load(root_, tree);
        // The class's code relies on every published field: a description must supply each.
        for (const auto& [name, field] : root_.ClassInfo().Fields())
            if (!field->Assigned(root_))
                throw EReadError("The form description of " + root_.Name() + " has no " + name);
        // Parents come before their children here, since each target joins the list before its own
        // children load.
        for (TComponent* c : loading_) c->Loaded();
    }

private:
    [[noreturn]] void Fail(const std::string& component, const std::string& property, const std::string& why) {
        const std::string where = property.empty() ? component : component + "." + property;
        throw EReadError("Error reading " + where + ": " + why);
    }

    void Load(TComponent& target, const FormObject& obj) {
        target.BeginLoading();
        loading_.push_back(&target);
        const TClassInfo& info = target.ClassInfo();
        for (const auto& [name, value] : obj.Properties) {
            const TClassInfo::Setter* set = info.FindProperty(name);
            if (!set) Fail(obj.Name, name, "property " + name + " does not exist in " + info.Name());
            try {
                (*set)(target, value, root_);
            } catch (const Exception& e) {
                Fail(obj.Name, name, e.Message);
            }
        }
        for (const FormObject& child : obj.Children) LoadChild(target, child);
    }

    void LoadChild(TComponent& parent, const FormObject& obj) {
        const TClassInfo* cls = ClassRegistry::Find(obj.ClassName);
        if (!cls || !cls->CanCreate()) Fail(obj.Name, "", "class " + obj.ClassName + " not found");
        // Fields are looked up on the root's class at any depth, so a grandchild also needs a
        // published field on the root.
        const TClassInfo::FieldInfo* field = root_.ClassInfo().FindField(obj.Name);
        if (!field) Fail(obj.Name, "", "no published field " + obj.Name + " in " + root_.ClassName());
        if (!cls->InheritsFrom(*field->Type))
            Fail(obj.Name, "", "field " + obj.Name + " is a " + field->Type->Name() + ", not a " + obj.ClassName);
        auto owned = cls->CreateInstance(&root_);
        TComponent& child = *owned;
        root_.Adopt(std::move(owned));
        child.SetName(obj.Name);
        // The field is set before the child's properties and descendants load.
        field->Assign(root_, child);
        try {
            parent.InsertChild(child);
        } catch (const Exception& e) {
            Fail(obj.Name, "", e.Message);
        }
        // Kept outside the try block, so an error deeper down isn't wrapped again with this
        // child's name.
        Load(child, obj);
    }

    TComponent& root_;
    std::vector<TComponent*> loading_;
};

}  // namespace

void LoadComponent(TComponent& root, const FormObject& tree) { Loader(root).Load(tree); }

}  // namespace ui
