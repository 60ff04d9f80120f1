#pragma once
// A small XML document read by XmlLite, the XML reader Windows itself carries: text it does
// not take as well-formed XML fails, with no document type (the loader of manifests reads
// none) and no entities beyond XML's own.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

struct Element {
    std::string Namespace;
    std::string Name;
    // Unqualified attributes by name, any other as "{namespace}name"; the declarations of
    // namespaces left out.
    std::map<std::string, std::string> Attributes;
    std::string Text;  // character data directly inside, trimmed
    std::vector<Element> Children;

    std::vector<const Element*> All(std::string_view ns, std::string_view name) const {
        std::vector<const Element*> found;
        for (const Element& child : Children)
            if (child.Namespace == ns && child.Name == name) found.push_back(&child);
        return found;
    }
    std::vector<std::string> ChildNames() const {
        std::vector<std::string> names;
        for (const Element& child : Children) names.push_back("{" + child.Namespace + "}" + child.Name);
        return names;
    }
};

// The document's root element; nothing, with a message in `error`, if the text is not
// well-formed.
std::optional<Element> ParseXml(std::string_view text, std::string& error);

}  // namespace xml
