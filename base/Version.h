#pragma once
// The program's version. It is set once, as the project's VERSION in
// CMakeLists.txt, which also gives it to the package and the metainfo file.
namespace bildfang {

inline constexpr char kVersion[] = BILDFANG_VERSION;

} // namespace bildfang
