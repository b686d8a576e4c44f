// The enciphered bank key: sealed and opened in memory, refused when missing, damaged or under
// another key, and a signature from the opened key that OpenSSL's own command line accepts.
#include "onlinepay/key_envelope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "codec/base64.h"
#include "codec/rsa_signer.h"
#include "support/temp_dir.h"
#include "velmor/exceptions.h"

namespace velmor::onlinepay {
namespace {

using velmor::testing::ReadFile;
using velmor::testing::TempDir;
using velmor::testing::WriteFile;

const std::string kKey(64, 'a');
const std::string kOtherKey = std::string(63, 'a') + "b";

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "<none>";
}

class KeyEnvelope : public ::testing::Test {
 protected:
  // A fresh key pair made by the OpenSSL command line: the test's own, never committed.
  void SetUp() override {
    priv_ = dir_.path() + "/plain.pem";
    pub_ = dir_.path() + "/pub.pem";
    ASSERT_EQ(Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out '" + priv_ + "'"), 0);
    ASSERT_EQ(Run("openssl pkey -in '" + priv_ + "' -pubout -out '" + pub_ + "'"), 0);
    sealed_ = dir_.path() + "/" + kKeyFileName;
    ASSERT_TRUE(WriteFile(sealed_, SealKeyEnvelope(ReadFile(priv_), kKey)));
  }
  static int Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

  TempDir dir_;
  std::string priv_, pub_, sealed_;
};

TEST_F(KeyEnvelope, OpensToThePlainKeyAndHidesIt) {
  const std::string plain = ReadFile(priv_);
  const std::string file = ReadFile(sealed_);
  EXPECT_EQ(file.find("PRIVATE KEY"), std::string::npos) << "the file is enciphered";
  EXPECT_NE(file, SealKeyEnvelope(plain, kKey)) << "a fresh nonce each time";
  EXPECT_EQ(OpenKeyEnvelope(sealed_, kKey).view(), plain);
}

TEST_F(KeyEnvelope, MissingDamagedOrUnderAnotherKeyIsRefused) {
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(dir_.path() + "/none.pem", kKey); }), "缺少文件：" + dir_.path() + "/none.pem");
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(sealed_, kOtherKey); }), kBadKeyFile);
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(sealed_, "not hex"); }), kBadKeyFile);
  std::string file = ReadFile(sealed_);
  file[file.size() / 2] ^= 1;
  ASSERT_TRUE(WriteFile(sealed_, file));
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(sealed_, kKey); }), kBadKeyFile) << "a changed byte";
  ASSERT_TRUE(WriteFile(sealed_, file.substr(0, 20)));
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(sealed_, kKey); }), kBadKeyFile) << "cut short";
  ASSERT_TRUE(WriteFile(sealed_, ReadFile(priv_)));
  EXPECT_EQ(MessageOf([&] { OpenKeyEnvelope(sealed_, kKey); }), kBadKeyFile) << "a plain key is no envelope";
  EXPECT_EQ(MessageOf([&] { SealKeyEnvelope("x", "short"); }), "密钥配置无效。");
}

TEST_F(KeyEnvelope, ASignatureFromTheKeyInMemoryPassesOpenSslsVerifier) {
  const std::string text = "VNo=2&Sgn_Algr=SHA256withRSA&Cmdty_Ordr_No=SP0001&PyF_Crdnlt=null";
  const std::string signature =
      TRSAOpenSSL::SignWithPem(OpenKeyEnvelope(sealed_, kKey).view(), kKeyFileName, text);
  EXPECT_EQ(signature, TRSAOpenSSL(priv_, "").Sign(text)) << "the same as signing from the file";
  ASSERT_TRUE(WriteFile(dir_.path() + "/text", text));
  ASSERT_TRUE(WriteFile(dir_.path() + "/sig", Base64Decode(signature)));
  EXPECT_EQ(Run("openssl dgst -sha256 -verify '" + pub_ + "' -signature '" + dir_.path() + "/sig' '" + dir_.path() +
                "/text' >/dev/null"),
            0);
  ASSERT_TRUE(WriteFile(dir_.path() + "/text", text + "x"));
  EXPECT_NE(Run("openssl dgst -sha256 -verify '" + pub_ + "' -signature '" + dir_.path() + "/sig' '" + dir_.path() +
                "/text' >/dev/null"),
            0);
  EXPECT_EQ(MessageOf([&] { TRSAOpenSSL::SignWithPem("-----BEGIN PRIVATE KEY-----\nAAAA\n", kKeyFileName, text); }),
            std::string("私钥文件无效：") + kKeyFileName);
}

}  // namespace
}  // namespace velmor::onlinepay
