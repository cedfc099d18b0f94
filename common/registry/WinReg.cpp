#include "WinReg.h"

#include "UniqueHandle.h"

namespace {

const REGSAM WriteAccess = 0x20006;  // KEY_WRITE
const REGSAM ReadAccess = 0x20019;   // KEY_READ
const LONG LastPredefinedRoot = static_cast<LONG>(0x80000006);  // HKEY_DYN_DATA

// The predefined roots are the handles 0x80000000 to 0x80000006; as signed numbers every
// other handle, keys opened elsewhere included, lies above them.
bool IsPredefinedRoot(HKEY root)
{
    return static_cast<LONG>(reinterpret_cast<ULONG_PTR>(root)) <= LastPredefinedRoot;
}

UniqueKey OpenForReading(HKEY root, const std::wstring& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, ReadAccess, &key) != ERROR_SUCCESS)
        return UniqueKey();
    return UniqueKey(key);
}

// Reads the value's data whole, as UTF-16 text: asks for its size, then reads; data that grew
// between the two calls is asked for again; an odd last byte is dropped. False when the value
// cannot be read.
bool QueryWhole(HKEY key, const wchar_t* valueName, DWORD& type, std::wstring& data)
{
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
    data.clear();
    while (result == ERROR_SUCCESS && size > 0) {
        data.assign((size + 1) / sizeof(wchar_t), L' ');
        result = RegQueryValueExW(key, valueName, nullptr, &type,
                                  reinterpret_cast<BYTE*>(&data[0]), &size);
        if (result == ERROR_SUCCESS) {
            data.resize(size / sizeof(wchar_t));
            return true;
        }
        if (result == ERROR_MORE_DATA)
            result = ERROR_SUCCESS;
    }
    return result == ERROR_SUCCESS;
}

// A REG_DWORD read again into a 32-bit number; nothing when that read fails.
RegValue ReadNumber(HKEY key, const wchar_t* valueName)
{
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                         &size) != ERROR_SUCCESS)
        return RegValue();
    return RegValue::Number(static_cast<int32_t>(number));
}

// Creates the key and its parents when needed, then sets the value; nothing when the key
// cannot be created.
void WriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, DWORD type,
                const void* data, DWORD size)
{
    wchar_t noClass[] = L"";
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, FALSE};
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, subKey.c_str(), 0, noClass, 0, WriteAccess, &security, &created,
                        &disposition) != ERROR_SUCCESS)
        return;
    const UniqueKey key(created);
    RegSetValueExW(key.Get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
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
    const std::wstring data = value.empty() ? std::wstring(L" ") : value;
    WriteValue(root, subKey, valueName, REG_SZ, data.c_str(),
               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void RegWriteNumber(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                    DWORD value)
{
    WriteValue(root, subKey, valueName, REG_DWORD, &value, sizeof(value));
}

RegValue RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName)
{
    if (!IsPredefinedRoot(root))
        return RegValue();
    const UniqueKey key = OpenForReading(root, subKey);
    if (!key)
        return RegValue::Text(std::wstring());
    DWORD type = 0;
    std::wstring data;
    if (!QueryWhole(key.Get(), valueName.c_str(), type, data))
        return RegValue::Text(std::wstring());
    if (type == REG_DWORD)
        return ReadNumber(key.Get(), valueName.c_str());
    // Drop the terminating NUL; data stored without one keeps its last character.
    if (!data.empty() && data.back() == L'\0')
        data.pop_back();
    return RegValue::Text(std::move(data));
}
