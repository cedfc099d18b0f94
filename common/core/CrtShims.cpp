// Linked into every shipped binary, never into the tests.
//
// The standard library's prebuilt string and container code, and the helpers it calls on
// errors, pull in the whole exception machinery and the demangler (about 150 KB). With
// exceptions off, the only errors left are running out of memory and a length past the
// library's limits; both end the process here, and the templates are instantiated in this
// module, with exceptions off, instead of being taken from the prebuilt library.
#include <windows.h>

#include <new>
#include <string>

namespace {

[[noreturn]] void EndOnLibraryError()
{
    TerminateProcess(GetCurrentProcess(), ERROR_NOT_ENOUGH_MEMORY);
    for (;;) {
    }
}

}  // namespace

namespace std {
[[noreturn]] void __throw_bad_alloc() { EndOnLibraryError(); }
[[noreturn]] void __throw_bad_array_new_length() { EndOnLibraryError(); }
[[noreturn]] void __throw_length_error(const char*) { EndOnLibraryError(); }
[[noreturn]] void __throw_logic_error(const char*) { EndOnLibraryError(); }
[[noreturn]] void __throw_out_of_range(const char*) { EndOnLibraryError(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { EndOnLibraryError(); }
}  // namespace std

void* operator new(size_t size)
{
    void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (!block)
        EndOnLibraryError();
    return block;
}

void operator delete(void* block) noexcept
{
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

void operator delete(void* block, size_t) noexcept { operator delete(block); }

template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
