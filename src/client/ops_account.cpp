// Account and API-key operations. The /v1/auth/ ones never send the key: the user has
// none yet, or is replacing it.

#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"
#include "text/secrets.hpp"

namespace orvex::client {

// receive supplies the BodyDecoder and the lambda passes it on to the request call; the other
// operations here with a typed reply follow the same pattern.
Result<MeResponse> Client::GetMe() {
    return receive<MeResponse>([&](const BodyDecoder& d) { return get("/v1/me", d); });
}

// A password goes out in the request body, which a reply may repeat: it is masked in
// everything printed from now on, like the key.
Result<SignupResponse> Client::Signup(const std::string& email, const std::string& password) {
    // Registered before the body is built and sent, so the mask is in place by the time a reply
    // could repeat the password. The second argument matches the password's key in the body.
    text::addPassword(password, "password");
    const std::string body = encodeBody({{"email", email}, {"password", password}});
    return receive<SignupResponse>(
        [&](const BodyDecoder& d) { return postNoAuth("/v1/auth/signup", body, d); });
}

// Sent without a key because its reply is what supplies one, in VerifyResponse::APIKey.
Result<VerifyResponse> Client::Verify(const std::string& email, const std::string& code) {
    const std::string body = encodeBody({{"code", code}, {"email", email}});
    // The lambda holds body by reference, so it may only run while this call is still on the
    // stack.
    return receive<VerifyResponse>(
        [&](const BodyDecoder& d) { return postNoAuth("/v1/auth/verify", body, d); });
}

Result<LoginResponse> Client::Login(const std::string& email, const std::string& password) {
    // Masking comes first here too, ahead of encoding and sending.
    text::addPassword(password, "password");
    const std::string body = encodeBody({{"email", email}, {"password", password}});
    return receive<LoginResponse>(
        [&](const BodyDecoder& d) { return postNoAuth("/v1/auth/login", body, d); });
}

// First half of a reset: only the email goes out. PasswordResetConfirm then sends the code
// together with the new password.
Result<MessageResponse> Client::PasswordReset(const std::string& email) {
    const std::string body = encodeBody({{"email", email}});
    return receive<MessageResponse>(
        [&](const BodyDecoder& d) { return postNoAuth("/v1/auth/password-reset", body, d); });
}

Result<MessageResponse> Client::PasswordResetConfirm(const std::string& email,
                                                     const std::string& code,
                                                     const std::string& newPassword) {
    // Labelled "new_password", not "password", to match the key this body uses.
    text::addPassword(newPassword, "new_password");
    const std::string body =
        encodeBody({{"code", code}, {"email", email}, {"new_password", newPassword}});
    return receive<MessageResponse>([&](const BodyDecoder& d) {
        return postNoAuth("/v1/auth/password-reset/confirm", body, d);
    });
}

Result<ListKeysResponse> Client::ListKeys() {
    return receive<ListKeysResponse>([&](const BodyDecoder& d) { return get("/v1/me/keys", d); });
}

// An empty name is still sent as a member, unlike in RegisterSSHKey, which leaves it out.
Result<CreateKeyResponse> Client::CreateKey(const std::string& name) {
    const std::string body = encodeBody({{"name", name}});
    return receive<CreateKeyResponse>(
        [&](const BodyDecoder& d) { return post("/v1/me/keys", body, d); });
}

// There is no reply record to fill, so the result of delete_ is returned as it stands. An ID that
// formPath refuses fails before any request is made.
Result<> Client::RevokeKey(const std::string& keyID) {
    auto path = formPath("/v1/me/keys/{}", {keyID});
    if (!path) {
        return fail(path.error());
    }
    return delete_(*path);
}

}  // namespace orvex::client
