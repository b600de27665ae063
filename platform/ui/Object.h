// The root of the class library's objects: a virtual destructor and Serialize.
#pragma once

class CArchive;

class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Stores the object into, or loads it from, the archive. Does nothing by default.
    virtual void Serialize(CArchive& ar) {}
};
