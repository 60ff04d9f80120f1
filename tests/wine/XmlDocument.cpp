// XML read by XmlLite into a tree of elements.
#include "XmlDocument.h"

#include <windows.h>
#include <initguid.h>  // defines the interface ids that xmllite.h declares, here
#include <shlwapi.h>
#include <xmllite.h>

#include <bit>
#include <ios>
#include <sstream>
#include <utility>

#include "shared/Utf16.h"

namespace xml {

namespace {

// Owns one reference to a COM object.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over the caller's reference without AddRef. Copying is deleted because two owners of
    // one reference would release it twice.
    explicit ComRef(T* object) : object_(object) {}
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (object_) object_->Release();
    }
    // For functions that return an object through a pointer. Call it only while empty, as a
    // reference already held would be overwritten without being released.
    T** Put() { return &object_; }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// MinGW-w64 ships XmlLite's header but no import library: the reader is made through the
// DLL's own export, which Windows and Wine both have. The DLL stays loaded for the readers.
HRESULT MakeXmlReader(IXmlReader** reader) {
    // Loaded on the first call only. A failure is remembered too, so later calls return the same
    // error.
    static const HMODULE dll = LoadLibraryW(L"xmllite.dll");
    if (!dll) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    const FARPROC create = GetProcAddress(dll, "CreateXmlReader");
    if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    // The header's declaration serves only for its type, so nothing has to be linked. The null
    // argument selects the default allocator.
    return std::bit_cast<decltype(&CreateXmlReader)>(create)(IID_IXmlReader, reinterpret_cast<void**>(reader), nullptr);
}

// Text of nothing but whitespace gives an empty string. Inner whitespace stays: two spaces, "a b"
// and a newline give "a b", from position 2 with length 4 - 2 + 1 = 3.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<Element> ParseXml(std::string_view text, std::string& error) {
    // Sets the error and returns nullopt in one step; E_FAIL is shown as 0x80004005. The error is
    // left untouched when parsing succeeds.
    const auto fail = [&](const std::string& why, HRESULT result) -> std::optional<Element> {
        std::ostringstream message;
        message << why << " (" << std::hex << std::showbase << static_cast<unsigned long>(result) << ")";
        error = message.str();
        return std::nullopt;
    };
    ComRef<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size())));
    if (!stream) return fail("no stream over the text", E_OUTOFMEMORY);
    ComRef<IXmlReader> reader;
    HRESULT result = MakeXmlReader(reader.Put());
    if (FAILED(result)) return fail("no XML reader", result);
    // With document types prohibited, a DOCTYPE makes Read fail, and the whole parse with it.
    result = reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(result)) return fail("the reader takes document types", result);
    result = reader->SetInput(stream.Get());
    if (FAILED(result)) return fail("the reader does not take the text", result);

    // What the reader says of the node it is on.
    const auto read = [&](HRESULT (STDMETHODCALLTYPE IXmlReader::*get)(LPCWSTR*, UINT*)) {
        // The reader lends this string only until it moves on, so it is converted to a copy at
        // once. A failed call or null value reads as empty.
        LPCWSTR value = nullptr;
        UINT length = 0;
        if (FAILED((reader.Get()->*get)(&value, &length)) || !value) return std::string();
        return utf16::Narrow(std::wstring_view(value, length));
    };
    constexpr char kNamespaceDeclarations[] = "http://www.w3.org/2000/xmlns/";

    std::optional<Element> root;
    // The pointers stay good because only the innermost open element gains children: the list
    // holding an open element does not grow until that element is closed.
    std::vector<Element*> open;  // the elements the reader is inside, outermost first
    XmlNodeType node = XmlNodeType_None;
    // Read returns S_FALSE at the end of the input, which ends the loop without counting as a
    // failure.
    while ((result = reader->Read(&node)) == S_OK) {
        switch (node) {
        case XmlNodeType_Element: {
            Element* element = nullptr;
            if (open.empty()) {
                if (root) return fail("a second root element", E_FAIL);
                element = &root.emplace();
            } else {
                element = &open.back()->Children.emplace_back();
            }
            element->Namespace = read(&IXmlReader::GetNamespaceUri);
            element->Name = read(&IXmlReader::GetLocalName);
            // Asked before the attribute loop moves the reader off the element. An element written
            // as <a/> brings no end tag, so pushing it would leave it open for good.
            const bool empty = reader->IsEmptyElement();
            for (result = reader->MoveToFirstAttribute(); result == S_OK; result = reader->MoveToNextAttribute()) {
                const std::string ns = read(&IXmlReader::GetNamespaceUri);
                const std::string name = read(&IXmlReader::GetLocalName);
                const std::string prefix = read(&IXmlReader::GetPrefix);
                // Skips xmlns="..." and xmlns:p="...", which declare namespaces and are no
                // attributes of the element.
                if (ns == kNamespaceDeclarations || prefix == "xmlns" || (prefix.empty() && name == "xmlns")) continue;
                // An attribute b in namespace urn:a gets the key {urn:a}b; one without a namespace
                // is just b.
                element->Attributes[ns.empty() ? name : "{" + ns + "}" + name] = read(&IXmlReader::GetValue);
            }
            // This leaves only the switch; the check after it ends the read loop.
            if (FAILED(result)) break;
            result = reader->MoveToElement();
            if (FAILED(result)) break;
            if (!empty) open.push_back(element);
            break;
        }
        case XmlNodeType_EndElement:
            if (open.empty()) return fail("an end tag outside every element", E_FAIL);
            // Trimmed only now because text arrives in pieces: in <a>x <b/>y</a> the pieces join
            // to "x y", and trimming each one would lose the space.
            open.back()->Text = Trimmed(open.back()->Text);
            open.pop_back();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace:
            if (!open.empty()) open.back()->Text += read(&IXmlReader::GetValue);
            break;
        default:  // the declaration, comments, processing instructions
            break;
        }
        if (FAILED(result)) break;
    }
    // Reached by failures of Read and of the attribute calls alike, with the reader still at the
    // place to report.
    if (FAILED(result)) {
        UINT line = 0, column = 0;
        reader->GetLineNumber(&line);
        reader->GetLinePosition(&column);
        return fail("not well-formed at line " + std::to_string(line) + ", column " + std::to_string(column), result);
    }
    if (!root) return fail("no root element", E_FAIL);
    if (!open.empty()) return fail("the root element is not closed", E_FAIL);
    return root;
}

}  // namespace xml
