#include "WinReg.h"

#include "Text.h"
#include "UniqueHandle.h"

namespace {

const REGSAM WriteAccess = 0x20006;  // KEY_WRITE
const REGSAM ReadAccess = 0x20019;   // KEY_READ
const LONG LastPredefinedRoot = static_cast<LONG>(0x80000006);  // HKEY_DYN_DATA

// 12 bytes in 32-bit code; the 64-bit record has a pointer-sized descriptor field.
static_assert(sizeof(SECURITY_ATTRIBUTES) == (sizeof(void*) == 4 ? 12 : 24),
              "the record the registry call expects");

// The predefined roots are the handles 0x80000000 to 0x80000006; as signed numbers every
// other handle, keys opened elsewhere included, lies above them.
bool IsPredefinedRoot(HKEY root)
{
    return static_cast<LONG>(reinterpret_cast<ULONG_PTR>(root)) <= LastPredefinedRoot;
}

UniqueKey OpenForReading(HKEY root, const std::wstring& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, ToAnsi(subKey).c_str(), 0, ReadAccess, &key) != ERROR_SUCCESS)
        return UniqueKey();
    return UniqueKey(key);
}

// Reads the value's data whole: asks for its size, then reads; data that grew between the
// two calls is asked for again. False when the value cannot be read.
bool QueryWhole(HKEY key, const char* valueName, DWORD& type, std::string& data)
{
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
    data.clear();
    while (result == ERROR_SUCCESS && size > 0) {
        data.assign(size, ' ');
        result = RegQueryValueExA(key, valueName, nullptr, &type,
                                  reinterpret_cast<BYTE*>(&data[0]), &size);
        if (result == ERROR_SUCCESS) {
            data.resize(size);
            return true;
        }
        if (result == ERROR_MORE_DATA)
            result = ERROR_SUCCESS;
    }
    return result == ERROR_SUCCESS;
}

// A REG_DWORD read again into a 32-bit number; nothing when that read fails.
RegValue ReadNumber(HKEY key, const char* valueName)
{
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                         &size) != ERROR_SUCCESS)
        return RegValue();
    return RegValue::Number(static_cast<int32_t>(number));
}

}  // namespace

RegValue RegValue::Text(std::wstring text)
{
    RegValue value;
    value.kind = Kind::Text;
    value.text = std::move(text);
    return value;
}

RegValue RegValue::Number(int32_t number)
{
    RegValue value;
    value.kind = Kind::Number;
    value.number = number;
    return value;
}

bool RegValue::Equals(const std::wstring& other) const
{
    if (kind == Kind::Nothing)
        return other.empty();
    return kind == Kind::Text && text == other;
}

void RegWriteString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                    const std::wstring& value)
{
    const std::string data = ToAnsi(value.empty() ? std::wstring(L" ") : value);
    char noClass[] = "";
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, FALSE};
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, ToAnsi(subKey).c_str(), 0, noClass, 0, WriteAccess, &security,
                        &created, &disposition) != ERROR_SUCCESS)
        return;
    const UniqueKey key(created);
    RegSetValueExA(key.Get(), ToAnsi(valueName).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
}

RegValue RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName)
{
    if (!IsPredefinedRoot(root))
        return RegValue();
    const UniqueKey key = OpenForReading(root, subKey);
    if (!key)
        return RegValue::Text(std::wstring());
    const std::string name = ToAnsi(valueName);
    DWORD type = 0;
    std::string data;
    if (!QueryWhole(key.Get(), name.c_str(), type, data))
        return RegValue::Text(std::wstring());
    if (type == REG_DWORD)
        return ReadNumber(key.Get(), name.c_str());
    // Drop the terminating NUL; data stored without one keeps its last character.
    if (!data.empty() && data.back() == '\0')
        data.pop_back();
    return RegValue::Text(FromAnsi(data.data(), static_cast<int>(data.size())));
}
