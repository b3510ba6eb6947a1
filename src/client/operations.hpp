// The operations of the service, one row each:
//
//   ORVEX_OPERATION(Reply, Name, (Parameters), Call)
//
// the record its reply is decoded into (void: the reply's body is not read), the name and
// parameters of the member of Client, and the request as a Call (client/call.hpp).
// client.hpp makes each row a member of Client; operations.cpp defines it, which also
// instantiates the decoder of its record. Each of them includes this table with its own
// ORVEX_OPERATION, so it has no include guard.

// Account and API keys. The /v1/auth/ ones never send the key: the user has none yet, or
// is replacing it.
ORVEX_OPERATION(MeResponse, GetMe, (), {.method = "GET", .path = "/v1/me"})
ORVEX_OPERATION(SignupResponse, Signup, (const std::string& email, const std::string& password),
                {.method = "POST",
                 .path = "/v1/auth/signup",
                 .body = encodeBody({{"email", email}, {"password", password}}),
                 .withKey = false,
                 .password = Password{password, "password"}})
ORVEX_OPERATION(VerifyResponse, Verify, (const std::string& email, const std::string& code),
                {.method = "POST",
                 .path = "/v1/auth/verify",
                 .body = encodeBody({{"code", code}, {"email", email}}),
                 .withKey = false})
ORVEX_OPERATION(LoginResponse, Login, (const std::string& email, const std::string& password),
                {.method = "POST",
                 .path = "/v1/auth/login",
                 .body = encodeBody({{"email", email}, {"password", password}}),
                 .withKey = false,
                 .password = Password{password, "password"}})
ORVEX_OPERATION(MessageResponse, PasswordReset, (const std::string& email),
                {.method = "POST",
                 .path = "/v1/auth/password-reset",
                 .body = encodeBody({{"email", email}}),
                 .withKey = false})
ORVEX_OPERATION(
    MessageResponse, PasswordResetConfirm,
    (const std::string& email, const std::string& code, const std::string& newPassword),
    {.method = "POST",
     .path = "/v1/auth/password-reset/confirm",
     .body = encodeBody({{"code", code}, {"email", email}, {"new_password", newPassword}}),
     .withKey = false,
     .password = Password{newPassword, "new_password"}})
ORVEX_OPERATION(ListKeysResponse, ListKeys, (), {.method = "GET", .path = "/v1/me/keys"})
ORVEX_OPERATION(CreateKeyResponse, CreateKey, (const std::string& name),
                {.method = "POST", .path = "/v1/me/keys", .body = encodeBody({{"name", name}})})
ORVEX_OPERATION(void, RevokeKey, (const std::string& keyID),
                {.method = "DELETE", .path = "/v1/me/keys/{}", .segments = {keyID}})

// Projects, VMs and SSH keys. Projects are listed under /v1/me/projects but created,
// deleted and spawned into under /v1/me/project; SSH keys live under /v1/projects/{id}/keys,
// without "me".
ORVEX_OPERATION(ListProjectsResponse, ListProjects, (),
                {.method = "GET", .path = "/v1/me/projects"})
ORVEX_OPERATION(ProjectResponse, CreateProject, (const std::string& name, int64_t quotaMaxVMs),
                {.method = "POST",
                 .path = "/v1/me/project",
                 .body = encodeBody({{"name", name}, {"quota_max_vms", ifPositive(quotaMaxVMs)}})})
ORVEX_OPERATION(void, DeleteProject, (const std::string& projectID),
                {.method = "DELETE", .path = "/v1/me/project/{}", .segments = {projectID}})
ORVEX_OPERATION(ListVMsResponse, ListVMs, (), {.method = "GET", .path = "/v1/me/vms"})
// The same listing with each VM handed to `each` as it arrives and none kept; `restart` is
// told when the VMs so far no longer count (ItemStream).
ORVEX_OPERATION(ListVMsStream, ListVMs,
                (std::function<void(const VMResponse&)> each, std::function<void()> restart),
                {.method = "GET", .path = "/v1/me/vms"},
                ListVMsStream{.VMs = {.each = std::move(each), .restart = std::move(restart)}})
// Neither blueprint nor tier sends {}, which leaves the choice to the service.
ORVEX_OPERATION(
    SpawnVMResponse, SpawnVM,
    (const std::string& projectID, const std::string& blueprint, const std::string& tier),
    {.method = "POST",
     .path = "/v1/me/project/{}/spawn",
     .segments = {projectID},
     .body = encodeBody({{"blueprint", unlessEmpty(blueprint)}, {"tier", unlessEmpty(tier)}})})
ORVEX_OPERATION(VMResponse, GetVM, (const std::string& vmID),
                {.method = "GET", .path = "/v1/me/vms/{}", .segments = {vmID}})
ORVEX_OPERATION(FreezeVMResponse, FreezeVM, (const std::string& vmID),
                {.method = "POST",
                 .path = "/v1/me/vms/{}/freeze",
                 .segments = {vmID},
                 .body = std::string(kNullBody)})
ORVEX_OPERATION(ThawVMResponse, ThawVM, (const std::string& vmID),
                {.method = "POST",
                 .path = "/v1/me/vms/{}/thaw",
                 .segments = {vmID},
                 .body = std::string(kNullBody)})
ORVEX_OPERATION(void, DeleteVM, (const std::string& vmID),
                {.method = "DELETE", .path = "/v1/me/vms/{}", .segments = {vmID}})
ORVEX_OPERATION(ListSSHKeysResponse, ListSSHKeys, (const std::string& projectID),
                {.method = "GET", .path = "/v1/projects/{}/keys", .segments = {projectID}})
ORVEX_OPERATION(SSHKeyResponse, RegisterSSHKey,
                (const std::string& projectID, const std::string& name,
                 const std::string& publicKey),
                {.method = "POST",
                 .path = "/v1/projects/{}/keys",
                 .segments = {projectID},
                 .body = encodeBody({{"public_key", publicKey}, {"name", unlessEmpty(name)}})})
ORVEX_OPERATION(void, RevokeSSHKey, (const std::string& projectID, const std::string& keyID),
                {.method = "DELETE",
                 .path = "/v1/projects/{}/keys/{}",
                 .segments = {projectID, keyID}})

// Swarms and jobs. The three that start work send request records, whose members go out
// in field order; the private key is one of them.
ORVEX_OPERATION(SpawnBatchResponse, SpawnBatch,
                (const std::string& projectID, SpawnBatchOptions opts),
                {.method = "POST",
                 .path = "/v1/me/project/{}/spawn-batch",
                 .segments = {projectID},
                 .body = encodeBody(opts)})
ORVEX_OPERATION(SwarmRunResponse, RunSwarm, (const std::string& swarmID, SwarmRunOptions opts),
                {.method = "POST",
                 .path = "/v1/me/swarms/{}/run",
                 .segments = {swarmID},
                 .body = encodeBody(opts),
                 .secret = opts.SSHPrivateKey})
ORVEX_OPERATION(ScatterResponse, ScatterSwarm, (const std::string& swarmID, ScatterOptions opts),
                {.method = "POST",
                 .path = "/v1/me/swarms/{}/scatter",
                 .segments = {swarmID},
                 .body = encodeBody(opts),
                 .secret = opts.SSHPrivateKey})
// Unlike the other deletes, this one reads its reply, so an empty 2xx reply is an error.
// Without destroyVMs no query is sent at all, never destroy_vms=false.
ORVEX_OPERATION(SwarmDeleteResponse, DestroySwarm, (const std::string& swarmID, bool destroyVMs),
                {.method = "DELETE",
                 .path = "/v1/me/swarms/{}",
                 .segments = {swarmID},
                 .query = {{"destroy_vms", destroyVMs}}})
ORVEX_OPERATION(ListSwarmsResponse, ListSwarms, (const std::string& status),
                {.method = "GET", .path = "/v1/me/swarms", .query = {{"status", status}}})
ORVEX_OPERATION(SwarmResponse, GetSwarm, (const std::string& swarmID),
                {.method = "GET", .path = "/v1/me/swarms/{}", .segments = {swarmID}})
ORVEX_OPERATION(JobStatusResponse, GetJobStatus, (const std::string& jobID),
                {.method = "GET", .path = "/v1/me/jobs/{}", .segments = {jobID}})
ORVEX_OPERATION(JobResultsResponse, GetJobResults, (const std::string& jobID),
                {.method = "GET", .path = "/v1/me/jobs/{}/results", .segments = {jobID}})

// Catalogue, balance and usage. The catalogue is public: those four never send the key,
// even when one is configured.
ORVEX_OPERATION(ListBlueprintsResponse, ListBlueprints, (),
                {.method = "GET", .path = "/v1/blueprints", .withKey = false})
ORVEX_OPERATION(BlueprintResponse, GetBlueprint, (const std::string& id),
                {.method = "GET", .path = "/v1/blueprints/{}", .segments = {id}, .withKey = false})
ORVEX_OPERATION(ListTiersResponse, ListTiers, (),
                {.method = "GET", .path = "/v1/tiers", .withKey = false})
ORVEX_OPERATION(TierResponse, GetTier, (const std::string& id),
                {.method = "GET", .path = "/v1/tiers/{}", .segments = {id}, .withKey = false})
ORVEX_OPERATION(BalanceResponse, GetBalance, (), {.method = "GET", .path = "/v1/me/balance"})
ORVEX_OPERATION(BalanceTransactionsResponse, GetBalanceTransactions,
                (int64_t limit, int64_t offset),
                {.method = "GET",
                 .path = "/v1/me/balance/transactions",
                 .query = {{"limit", limit}, {"offset", offset}}})
ORVEX_OPERATION(ListUsageResponse, ListUsage, (const std::string& since, const std::string& until),
                {.method = "GET",
                 .path = "/v1/me/usage",
                 .query = {{"since", since}, {"until", until}}})
