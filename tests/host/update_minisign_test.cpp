// Signature checks against signatures made by minisign itself for this run.

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir_test.h"
#include "update/minisign.h"
#include "update_fixtures.h"

using namespace velune::update;
using namespace update_fixtures;

namespace {

class UpdateMinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so after the call pattern holds
    // the name of the directory it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "velune-sig-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new std::filesystem::path(pattern);
    ours_ = new KeyPair(make_key_pair(*dir_, "nuestra"));
    theirs_ = new KeyPair(make_key_pair(*dir_, "ajena"));
    package_ = new std::string();
    // The package is 5000 lines whose numbers step by 7919, which gives tens of kilobytes of
    // varied text; for i = 2 the line is "paquete 15838".
    for (int i = 0; i < 5000; ++i) *package_ += "paquete " + std::to_string(i * 7919) + "\n";
    write_file(*dir_ / "velune.deb", *package_);
    // The last argument of sign picks the form: false gives the prehashed signature and true the
    // legacy one, as the first test confirms through parse_signature. Both sign the same file with
    // our key.
    prehashed_ = new std::string(sign(*ours_, *dir_ / "velune.deb", false));
    legacy_ = new std::string(sign(*ours_, *dir_ / "velune.deb", true));
    // The other key signs identical bytes under another file name, so other_key_ covers the same
    // content as prehashed_ but comes from a different key pair.
    write_file(*dir_ / "otra.deb", *package_);
    other_key_ = new std::string(sign(*theirs_, *dir_ / "otra.deb", false));
  }
  static void TearDownTestSuite() {
    // The directory is removed while dir_ still points to it; deleting dir_ first would leave no
    // path to remove.
    std::filesystem::remove_all(*dir_);
    delete dir_;
    delete ours_;
    delete theirs_;
    delete package_;
    delete prehashed_;
    delete legacy_;
    delete other_key_;
  }

  // This always checks against our public key, so other_key_ is expected to fail here as a
  // signature made with another key.
  static Result<Done> verify(const std::string& signature, const std::string& data) {
    return verify_signature(ours_->public_key_base64(), signature,
                            reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }

  // The signature file with its line `index` replaced.
  static std::string with_line(const std::string& signature, size_t index,
                               const std::string& line) {
    // g_strsplit with -1 splits at every newline, and a trailing newline gives a final empty piece
    // that the join keeps: "a\nb\n" becomes {"a","b",""} and joins back to "a\nb\n". An index past
    // the last piece leaves the text unchanged. g_auto frees the vector on return.
    g_auto(GStrv) lines = g_strsplit(signature.c_str(), "\n", -1);
    std::string result;
    for (size_t i = 0; lines[i]; ++i)
      result += (i ? "\n" : "") + (i == index ? line : std::string(lines[i]));
    return result;
  }
  // The index must name an existing piece. The tests read signatures as comment, signature,
  // trusted comment and global signature lines (0 to 3), and key files as comment and key line (0
  // and 1).
  static std::string line(const std::string& signature, size_t index) {
    g_auto(GStrv) lines = g_strsplit(signature.c_str(), "\n", -1);
    return lines[index];
  }

  static inline std::filesystem::path* dir_;
  static inline KeyPair *ours_, *theirs_;
  static inline std::string *package_, *prehashed_, *legacy_, *other_key_;
};

TEST_F(UpdateMinisignTest, BothFormsAreAcceptedInEveryEncoding) {
  struct Case {
    const char* name;
    std::string signature;
    bool prehashed;
  };
  // Each form is checked both raw and Base64-wrapped. parse_signature must report which form it
  // read, and the trusted comment must come through either wrapping.
  const Case cases[] = {
      {"prehashed", *prehashed_, true},
      {"prehashed, in Base64", base64(*prehashed_), true},
      {"legacy", *legacy_, false},
      {"legacy, in Base64", base64(*legacy_), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_signature(c.signature);
    ASSERT_TRUE(parsed.ok()) << parsed.error().text;
    EXPECT_EQ(parsed.value().prehashed, c.prehashed);
    EXPECT_EQ(parsed.value().trusted_comment, "velune prueba");
    const auto result = verify(c.signature, *package_);
    EXPECT_TRUE(result.ok()) << result.error().text;
  }
  // The key is also taken as its file or its key line alone.
  const std::string key_file = read_file(ours_->public_file);
  // Verification is expected to pass whether the key comes as the whole public key file or as its
  // second line alone.
  for (const std::string& key : {key_file, line(key_file, 1)}) {
    const auto result = verify_signature(key, *prehashed_,
                                         reinterpret_cast<const uint8_t*>(package_->data()),
                                         package_->size());
    EXPECT_TRUE(result.ok()) << result.error().text;
  }
}

TEST_F(UpdateMinisignTest, KeyIdReadsAsMinisignPrintsIt) {
  const std::string key_file = read_file(ours_->public_file);
  const auto key = parse_public_key(ours_->public_key_base64());
  ASSERT_TRUE(key.ok()) << key.error().text;
  const std::string comment = line(key_file, 0);
  // The first line of the key file ends with the key id as its last space-separated word, and
  // key_id_text must print exactly that word.
  EXPECT_EQ(comment.substr(comment.rfind(' ') + 1), key_id_text(key.value().key_id));
  // The id is printed as a number: no leading zeros (one key in sixteen has
  // them).
  KeyId small{};
  // Worked example: byte 7 is the most significant and byte 0 the least, so the id is the number
  // 0x0D000000000000CC. It prints as 15 hex digits because the zero in front of D is dropped.
  small[7] = 0x0D;
  small[0] = 0xCC;
  EXPECT_EQ(key_id_text(small), "D000000000000CC");
}

TEST_F(UpdateMinisignTest, EachFaultIsRejectedWithItsOwnText) {
  std::string tampered = *package_;
  // Flipping the lowest bit of the middle byte keeps the size unchanged, so only the content check
  // can notice the change.
  tampered[tampered.size() / 2] ^= 1;

  // A signature line whose algorithm tag is not one minisign writes.
  gsize length = 0;
  // The signature line is decoded, its first two bytes are overwritten and it is encoded again, so
  // it stays valid Base64 of the same length and only the tag differs.
  g_autofree guchar* raw = g_base64_decode(line(*prehashed_, 1).c_str(), &length);
  raw[0] = 'X';
  raw[1] = 'y';
  g_autofree char* unknown_tag = g_base64_encode(raw, length);

  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"tampered file, prehashed", *prehashed_, tampered, "la firma no corresponde al paquete"},
      {"tampered file, legacy", *legacy_, tampered, "la firma no corresponde al paquete"},
      {"tampered trusted comment, prehashed",
       with_line(*prehashed_, 2, "trusted comment: velune prueba 2"), *package_,
       "el comentario de confianza de la firma fue alterado"},
      {"tampered trusted comment, legacy",
       with_line(*legacy_, 2, "trusted comment: velune prueba 2"), *package_,
       "el comentario de confianza de la firma fue alterado"},
      {"another key", *other_key_, *package_, "la firma se hizo con otra clave"},
      {"only the first two lines", line(*prehashed_, 0) + "\n" + line(*prehashed_, 1) + "\n",
       *package_, "la firma está incompleta"},
      {"signature line cut short", with_line(*prehashed_, 1, line(*prehashed_, 1).substr(0, 40)),
       *package_, "la firma está incompleta"},
      {"global signature cut short",
       with_line(*prehashed_, 3, line(*prehashed_, 3).substr(0, 44)), *package_,
       "la firma del comentario de confianza está incompleta"},
      {"signature line not Base64", with_line(*prehashed_, 1, "RUT***no*es*base64***"),
       *package_, "la línea de la firma no está en Base64 válido"},
      {"whole signature not Base64", "%%% firma %%%", *package_,
       "la firma no está en Base64 válido"},
      {"Base64 cut mid-way", base64(*prehashed_).substr(0, 101), *package_,
       "la firma no está en Base64 válido"},
      {"Base64 of something else", base64("hola"), *package_,
       "la firma no empieza por su comentario"},
      {"empty", "", *package_, "la firma está vacía"},
      {"unknown algorithm tag", with_line(*prehashed_, 1, unknown_tag), *package_,
       "la firma usa un algoritmo desconocido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = verify(c.signature, c.data);
    ASSERT_FALSE(result.ok());
    // Only the prefix is compared, so a message may carry more detail after it; the full text is
    // printed on failure.
    EXPECT_EQ(result.error().text.substr(0, c.error.size()), c.error) << result.error().text;
  }
}

TEST_F(UpdateMinisignTest, KeyIdIsComparedBeforeAnyCryptography) {
  // Our key id on a signature made by the other key: the ids now agree, so
  // only the cryptography can refuse it, and it does.
  const auto ours = parse_public_key(ours_->public_key_base64());
  auto forged = parse_signature(*other_key_);
  ASSERT_TRUE(ours.ok() && forged.ok());
  // Copying our id into the other key's parsed signature makes the ids agree. The refusal must
  // then come from the signature check itself, with its mismatch text and not the text for another
  // key.
  forged.value().key_id = ours.value().key_id;
  const auto* data = reinterpret_cast<const uint8_t*>(package_->data());
  EXPECT_EQ(verify_signature(ours.value(), forged.value(), data, package_->size()).error().text,
            "la firma no corresponde al paquete");
  // Another key's id fails with the ids named, whatever the bytes.
  const auto theirs = parse_signature(*other_key_);
  const std::string error =
      verify_signature(ours.value(), theirs.value(), nullptr, 0).error().text;
  EXPECT_NE(error.find(key_id_text(theirs.value().key_id)), std::string::npos) << error;
  EXPECT_NE(error.find(key_id_text(ours.value().key_id)), std::string::npos) << error;
}

TEST_F(UpdateMinisignTest, MalformedPublicKeysAreRefused) {
  // Each of these strings, the empty one included, must fail to parse as a public key.
  for (const char* key : {"", "no es una clave", "RWQ=",
                          "dW50cnVzdGVkIGNvbW1lbnQ6IGhvbGEK"})  // a comment line alone
    EXPECT_FALSE(parse_public_key(key).ok()) << key;
}

}  // namespace
