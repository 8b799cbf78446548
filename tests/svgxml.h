// The pictures the tool writes, read back as XML by expat, which refuses
// what is not well-formed: a byte that is no UTF-8, a control character,
// an unescaped '&' or '<', an element left open.
#pragma once

#include <expat.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

/// One element of the document, with its attributes and the text directly
/// inside it.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  int parent = -1;  ///< its parent's place in the list, -1 for the root

  std::string attr(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  bool has(const std::string& key) const { return attributes.count(key) != 0; }
  /// True when its class attribute lists `word`.
  bool hasclass(const std::string& word) const {
    const std::string c = " " + attr("class") + " ";
    return c.find(" " + word + " ") != std::string::npos;
  }
};

/// The elements of a document in document order; `error` says why it is
/// not XML, when it is not.
struct XmlDocument {
  std::vector<XmlElement> elements;
  std::string error;
};

inline XmlDocument parsexml(const std::string& bytes) {
  struct State {
    XmlDocument doc;
    std::vector<int> open;
  } state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto& s = *static_cast<State*>(data);
        XmlElement e;
        e.name = name;
        for (std::size_t i = 0; attrs[i] != nullptr; i += 2) e.attributes[attrs[i]] = attrs[i + 1];
        e.parent = s.open.empty() ? -1 : s.open.back();
        s.open.push_back(static_cast<int>(s.doc.elements.size()));
        s.doc.elements.push_back(std::move(e));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int len) {
    auto& s = *static_cast<State*>(data);
    if (!s.open.empty())
      s.doc.elements[static_cast<std::size_t>(s.open.back())].text.append(text, static_cast<std::size_t>(len));
  });
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR) {
    state.doc.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                      std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return std::move(state.doc);
}
