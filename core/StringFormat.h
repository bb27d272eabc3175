#pragma once
// Text formatter with numbered placeholders: "%" [fill] number ["x"] [":" width [":" precision]] "%".
// Build with Format(...), add arguments with operator%, take Str():
//     Format("PROGRESS %1%") % percent
//     Format("WORKER %01x:8%") % HandleValue(hwnd)
// "%%" gives one "%"; a placeholder naming a missing argument renders nothing; a negative
// width pads and then keeps only the last characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

template <class CharT>
class BasicStringFormat
{
public:
    using String = std::basic_string<CharT>;

    struct Arg
    {
        String m_text;        // kind 0
        double m_value = 0.0; // kind 1
        int32_t m_kind = 0;   // 0 = text, 1 = number
    };

    BasicStringFormat() = default;
    explicit BasicStringFormat(const String& format) : m_format(format) {}

    void SetFormat(const String& format)
    {
        m_format = format;
        m_args.clear();
    }
    void AddArg(const Arg& arg) { m_args.push_back(arg); }

    String Render() const;
    String Str() const { return Render(); }

    friend BasicStringFormat operator%(BasicStringFormat f, const String& v) { return f.WithText(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, const CharT* v)
    {
        return f.WithText(v ? String(v) : String());
    }
    friend BasicStringFormat operator%(BasicStringFormat f, unsigned int v) { return f.WithInteger(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, unsigned long v) { return f.WithInteger(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, int v) { return f.WithInteger(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, long v) { return f.WithInteger(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, long long v) { return f.WithInteger(v); }
    friend BasicStringFormat operator%(BasicStringFormat f, unsigned long long v)
    {
        return f.WithInteger(static_cast<int64_t>(v));
    }
    friend BasicStringFormat operator%(BasicStringFormat f, double v)
    {
        Arg arg;
        arg.m_value = v;
        arg.m_kind = 1;
        f.AddArg(arg);
        return f;
    }
    friend BasicStringFormat operator%(BasicStringFormat f, bool v) { return f.WithText(v ? One() : Zero()); }

    // A pointer would otherwise turn into the bool "1"; pass HandleValue(h) for handles.
    template <class T>
    friend std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, CharT>, BasicStringFormat>
    operator%(BasicStringFormat f, T* v) = delete;
    friend BasicStringFormat operator%(BasicStringFormat f, std::nullptr_t) = delete;

private:
    BasicStringFormat WithText(const String& text)
    {
        Arg arg;
        arg.m_text = text;
        AddArg(arg);
        return *this;
    }
    BasicStringFormat WithInteger(int64_t value);
    static String One() { return String(1, CharT('1')); }
    static String Zero() { return String(1, CharT('0')); }

    String m_format;
    std::vector<Arg> m_args;
};

using StringFormat = BasicStringFormat<char>;
using WStringFormat = BasicStringFormat<wchar_t>;

extern template class BasicStringFormat<char>;
extern template class BasicStringFormat<wchar_t>;

StringFormat Format(const std::string& format);
WStringFormat Format(const std::wstring& format);

// A window or kernel handle as the unsigned pointer-sized number it is, for "%1x%" placeholders.
inline uintptr_t HandleValue(const volatile void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}
