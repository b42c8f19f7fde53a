#pragma once
// A shared library opened when first needed and kept until the process ends (what it hands out may
// be used until exit), its functions bound by name. Loading late keeps unused libraries out of the
// start-up.

#include <string>

namespace engine {

class DynamicLibrary {
public:
    explicit DynamicLibrary(const char* soname);

    // Empty when the library opened; otherwise why it did not.
    const std::string& problem() const { return problem_; }

    // Binds a function by name; names the library lacks are gathered in missing() ("a, b").
    template <typename F>
    void bind(F& function, const char* name) {
        function = reinterpret_cast<F>(symbol(name));
        if (!function) {
            missing_ += missing_.empty() ? name : std::string(", ") + name;
        }
    }
    const std::string& missing() const { return missing_; }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string problem_;
    std::string missing_;
};

} // namespace engine
