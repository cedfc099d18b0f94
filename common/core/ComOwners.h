#pragma once
// Owners of COM objects and of what COM calls allocate, on the one owning template. Only the
// code that talks COM includes this, and only an interface is reached through "->".
#include "UniqueHandle.h"

#include <objbase.h>
#include <oleauto.h>
#include <unknwn.h>

template <typename Interface>
struct ComRelease {
    using Type = Interface*;
    static Type Empty() noexcept { return nullptr; }
    static void Close(Type object) noexcept { object->Release(); }
};

template <typename Interface>
class ComPtr : public UniqueHandle<ComRelease<Interface>> {
public:
    using UniqueHandle<ComRelease<Interface>>::UniqueHandle;
    Interface* operator->() const noexcept { return this->Get(); }
};

// A COM string, freed with SysFreeString.
using UniqueBstr = UniqueHandle<NullIsEmpty<BSTR, &SysFreeString>>;
// A string that a system call allocated with the COM task allocator.
using UniqueTaskString = UniqueHandle<NullIsEmpty<PWSTR, &CoTaskMemFree>>;

// A VARIANT is a value rather than a handle; this owner clears it (releasing any string or
// interface it holds) when it goes out of scope.
struct UniqueVariant {
    VARIANT value;
    UniqueVariant() noexcept { VariantInit(&value); }
    ~UniqueVariant() { VariantClear(&value); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
};
