// The companion's JSON Lines: one object a line, its fields in the order they are added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class JsonLine {
public:
    JsonLine& Int(const char* pszKey, long long n);
    JsonLine& Bool(const char* pszKey, bool b);
    JsonLine& Null(const char* pszKey);
    // Bytes that are not valid UTF-8 become U+FFFD; quotes, backslashes and control
    // characters are escaped, so that any name keeps to its line.
    JsonLine& Text(const char* pszKey, const char* pszText);
    // A value made by another JsonLine's Object().
    JsonLine& Value(const char* pszKey, const std::string& json);
    // The object alone, and the object as a whole line.
    std::string Object() const { return "{" + m_fields + "}"; }
    std::string Line() const { return Object() + "\n"; }

private:
    void Key(const char* pszKey);
    std::string m_fields;
};

bool IsValidUtf8(const char* pszText);
// RFC 4648 base64 with padding.
std::string Base64(const void* pBytes, size_t nBytes);
