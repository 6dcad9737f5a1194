// The sections the AppImage format reserves in its runtime, zero here: the
// tool that makes an AppImage writes the digest, the update information
// and the signature with its key into the file.

namespace appimage {

[[gnu::section(".digest_md5"), gnu::used]] char digestMd5[16] = {};
[[gnu::section(".upd_info"), gnu::used]] char updateInformation[1024] = {};
[[gnu::section(".sha256_sig"), gnu::used]] char signature[1024] = {};
[[gnu::section(".sig_key"), gnu::used]] char signatureKey[8192] = {};

}  // namespace appimage
