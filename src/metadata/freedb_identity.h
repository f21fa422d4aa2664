#pragma once
// Who this program says it is to the CDDB service, and where its web pages are. Every
// address of our own that the service or the user sees is here.

namespace vx::freedb {

inline constexpr char kClientName[] = "Vexcord";
// The project version, the one --version prints too.
inline constexpr char kClientVersion[] = VEXCORD_VERSION;

// Level 6 replies and submissions are UTF-8; level 5 turns every title outside Latin-1
// into question marks.
inline constexpr int kProtocolLevel = 6;
inline constexpr char kCharset[] = "UTF-8";

// The hello address when the user has not set one (setting ba6).
inline constexpr char kBuiltInHelloAddress[] = "vexcord@vexcord.example";

inline constexpr char kDefaultServerPort[] = "80";
inline constexpr char kQueryScript[] = "/~cddb/cddb.cgi";
inline constexpr char kSubmitScript[] = "/~cddb/submit.cgi";

// The service's home page (menu freedb > Homepage) and ours (the X-Cddbd-Note header).
inline constexpr char kServiceHomePage[] = "https://gnudb.org/";
inline constexpr char kMakerWebAddress[] = "https://vexcord.example/";

} // namespace vx::freedb
