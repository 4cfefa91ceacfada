#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/settings/SecretStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace companykey {

// The company's data key, which seals the secrets kept in the database (certificate-key, PAC and
// mail passwords) so that every workstation an administrator has signed in at can open them and
// nobody else can. The database keeps it in LLAVEEMPRESA only wrapped: one row per administrator,
// under a key derived from that administrator's password, and one row that names the key (an
// identifier and a known text sealed with it). Each workstation keeps its copy, sealed under its
// own key, in the file kArchivoLlaves beside its key file.

// The file, beside the workstation's key file and as private as it, of the company keys this
// workstation holds: one line per database, "<identifier> <sealed key>".
inline constexpr const char *kArchivoLlaves = "empresa.key";

// What the sign-in learnt about the company key.
struct LlaveAbierta {
    bool abierta = false; // the store holds the key now
    QString aviso;        // what to tell the operator ("" when nothing)
};

// Run at every sign-in, once the password is known good. Opens the company key into `secretos`:
// - from the workstation's copy; a copy that does not open this database's key (or a file of
//   copies that cannot be read) is refused with an Error for an operator, and nothing is changed;
//   for an administrator whose wrapped row opens the key, the file is set aside and replaced by
//   one holding the right copy, and `aviso` says so and where the old one went;
// - else, for an administrator, from the administrator's wrapped row (the copy is then kept);
// - else the operator is told plainly that an administrator must sign in here once.
// On a database without a key yet, an operator who is not an administrator is told nothing.
// A database that has no company key yet gets one when an administrator signs in: every secret
// of the database (clear, or sealed under this workstation's key) is sealed again under the new
// key in one transaction; if any sealed value does not open here, nothing is changed and the
// Error says to sign in at the workstation that sealed them. An administrator without a wrapped
// row gets one while the key is open. `password` is the password as typed.
// A database without a key whose company columns hold values (an earlier edition's to upgrade, or
// one whose key was deleted and values planted) gets its first key only when `confirma`, asked in
// words what was found, answers yes; without it, or answered no, nothing is read, made or sealed. A
// database whose key this workstation held (known by the database's identity) gets none at all.
using ConfirmaLlaveNueva = std::function<bool(const QString &pregunta)>;
platform::Result<LlaveAbierta> AbreLlaveEmpresa(platform::db::Db &db,
                                                const platform::settings::SecretStore &secretos,
                                                const QString &login, const QString &password,
                                                const ConfirmaLlaveNueva &confirma = {});

// The same in two steps, so that the sign-in hashes the password meanwhile. The first takes the
// key's turn (held until the TurnoLlaveEmpresa is dropped) and reads under it what does not depend
// on the password; it writes nothing. The second, once the password is known good, does the rest.
class TurnoLlaveEmpresa {
public:
    struct Leido;
    explicit TurnoLlaveEmpresa(std::unique_ptr<Leido> leido);
    TurnoLlaveEmpresa(TurnoLlaveEmpresa &&) noexcept;
    TurnoLlaveEmpresa &operator=(TurnoLlaveEmpresa &&) noexcept;
    ~TurnoLlaveEmpresa();
    Leido &leido() { return *m_leido; }

private:
    std::unique_ptr<Leido> m_leido;
};
platform::Result<TurnoLlaveEmpresa> TomaTurnoLlaveEmpresa(platform::db::Db &db,
                                                          const platform::settings::SecretStore &secretos,
                                                          const QString &login);
platform::Result<LlaveAbierta> AbreLlaveEmpresa(TurnoLlaveEmpresa turno, platform::db::Db &db,
                                                const platform::settings::SecretStore &secretos,
                                                const QString &login, const QString &password,
                                                const ConfirmaLlaveNueva &confirma = {});

// After an operator's password or rights changed (inside the caller's transaction): an
// administrator's row is wrapped again under the new password when the store holds the key; a
// row that can no longer be kept right (no key here, or no longer an administrator) is removed,
// so an old password opens nothing. `password` empty: the password did not change.
platform::Status ReenvuelveLlaveEmpresa(platform::db::Db &db, const platform::settings::SecretStore *secretos,
                                        const QString &login, const QString &password, bool administrador);

// Seals every secret of the database that is not under the right key yet: with the company key
// in the store, clear values (the certificate-key password is kept in Base64) and values sealed
// under this workstation's key; without it, nothing. One transaction; a value that does not open changes
// nothing and is an Error. Tables or columns the database lacks are skipped. Returns how many
// distinct values it sealed.
platform::Result<int> SellaSecretosEmpresa(platform::db::Db &db,
                                           const platform::settings::SecretStore &secretos);

// Seals one secret to be kept in the database at `lugar` (its table, column and row key): under
// the company key, bound to that place, when the store holds it; without it, an Error saying what
// to do (never under the workstation's key, which only an earlier edition's upgrade reads). With the company
// key, in the caller's transaction, the key is first checked to be the database's current one (the key's
// record locked, so a renewal waits for that transaction): a key renewed at another workstation
// is refused with kLlaveRenovada, and so is a key record missing or older than the one recorded.
// Refused outside a transaction; inside one, it runs in its own transaction nested in the
// caller's: the lock lasts to the caller's commit, and a refused seal makes that commit fail.
platform::Result<QString> SellaSecretoEmpresa(platform::db::Db &db,
                                              const platform::settings::SecretStore &secretos,
                                              const QString &claro,
                                              const platform::settings::SecretPlace &lugar);

// First thing in the transaction of a save that writes a company secret, or writes back one it
// read: the key's record locked, so a renewal either waits for the save to end (and seals again
// what it wrote) or has ended before the save reads. Every such save takes it first, as the
// renewal does, so that two of them never wait on each other. Nothing on a database without the
// key's table. Refused outside a transaction.
platform::Status ApartaLlaveEmpresa(platform::db::Db &db);

// The clear text of a secret kept in the database at `lugar`: "" for an empty value; a value
// sealed for that very place under the company key. Refused with a plain message: a value sealed
// for another place (copied there), an earlier edition's unbound one left after the conversion,
// and a clear value or one under a workstation's key, whether or not the database has a company
// key (only the upgrade that makes the first key reads those). A session whose key was renewed at
// another workstation is told so (kLlaveRenovada), never that the value was altered.
platform::Result<QString> AbreSecretoEmpresa(platform::db::Db &db,
                                             const platform::settings::SecretStore *secretos,
                                             const QString &guardado,
                                             const platform::settings::SecretPlace &lugar);

// The places of the secrets the forms read and write.
inline platform::settings::SecretPlace LugarClaveSerie(const QString &serie)
{
    return {QStringLiteral("CLAFIEL"), QStringLiteral("CLAVE"), serie};
}
inline platform::settings::SecretPlace LugarEmisor(const QString &columna)
{
    return {QStringLiteral("VARSIS"), columna, {}};
}

// True when the database has a company key, or had one: the database records that it had one
// apart from the key's rows, so deleting them does not bring back the older ways of keeping
// secrets.
platform::Result<bool> HayLlaveEmpresa(platform::db::Db &db);

// The key's turn alone, as the sign-in takes it: a renewal takes it before its transaction
// begins, so a sign-in that holds it (and may be wrapping the key for its administrator) ends
// first, and one that comes later reads the new key.
class TurnoRenovacion {
public:
    explicit TurnoRenovacion(platform::db::Db &db);
    ~TurnoRenovacion();
    TurnoRenovacion(const TurnoRenovacion &) = delete;
    TurnoRenovacion &operator=(const TurnoRenovacion &) = delete;
    const platform::Status &tomado() const;

private:
    std::unique_ptr<platform::db::SessionLock> m_turno;
};

// The name of the database's company key as recorded ("" before it has one): a renewal changes
// it, so a form can tell whether a save renewed the key.
platform::Result<QString> IdentificadorLlaveEmpresa(platform::db::Db &db);

// What a workstation whose session holds a key renewed elsewhere is told.
extern const QString kLlaveRenovada;

// A new company key, for when an administrator was removed or demoted or on request: every
// company secret that opens where it is kept is sealed again under it, the key gets a new name
// and is wrapped for `login` (an administrator, whose `password` is checked here) alone; the
// other administrators' rows go (each gets a new one at their next sign-in at a workstation that
// holds the new key). One transaction (the caller's, when one is open); this workstation keeps
// the new copy. Every other workstation's copy names the old key, which opens nothing written
// from now on: it is told that an administrator must sign in there. On failure the store keeps
// the old key.
// `turno` taken before the caller's transaction began.
platform::Status RenuevaLlaveEmpresa(const TurnoRenovacion &turno, platform::db::Db &db,
                                     const platform::settings::SecretStore &secretos, const QString &login,
                                     const QString &password);

// After a backup was restored at this workstation: the database holds the backup's key rows, which
// may name a key this workstation saw renewed away (and so would refuse). The restore, once the
// database is replaced and with the authorising administrator's `password`, calls this with the
// key's turn taken before any transaction: the backup's key is opened from `login`'s wrapped row
// in it (an earlier edition's values converted first), this workstation forgets that it saw that
// key renewed away, and the key is renewed at once (RenuevaLlaveEmpresa), so that the copies of
// the backup's key, wherever they are, open nothing written afterwards; this workstation then
// remembers the backup's key as renewed away. A backup without a company key has nothing to renew
// (success). On failure the database keeps the backup's key and this store holds none.
platform::Status RenuevaLlaveRestaurada(const TurnoRenovacion &turno, platform::db::Db &db,
                                        const platform::settings::SecretStore &secretos, const QString &login,
                                        const QString &password);

// A restore that replaced the database and did not end (its program killed, or its key renewal
// failed): the replacement records, in its own commit, the safety backup it made, and the restore's
// end removes the record (maintenance::MarcaRestauracionPendiente). Until then the database holds
// the backup's company key, not renewed, which may be one a workstation saw renewed away: what such
// a workstation finds is the program's own unfinished work, told with AvisoRestauracionSinTerminar,
// never a database someone took back.
extern const QString kRegistroRestauracionPendiente;
// The safety backup of such a restore, nothing when none. Read in the caller's transaction (or none).
platform::Result<std::optional<QString>> RestauracionSinTerminar(platform::db::Db &db);
// What a workstation is told of it at a sign-in, and (`negado`: nothing was used or saved) when it
// refuses a save, a sign-in or a sealed value: a restore was interrupted, its safety backup, and what
// an administrator does.
QString AvisoRestauracionSinTerminar(const QString &seguridad, bool negado);
inline constexpr const char *kCodigoRestauracionSinTerminar = "restauracion.interrumpida";

// Whether the backup `archivo` (a file a restore checked) holds a company key and whether `login`'s
// wrapped row in it opens it with `password`: asked before a restore replaces anything, so that the
// renewal after it cannot fail for a password changed since the backup. Nothing is opened here.
enum class LlaveDelRespaldo { SinLlave, Abre, NoAbre, SinFila };
platform::Result<LlaveDelRespaldo> PruebaLlaveDelRespaldo(platform::db::Db &db, const QString &archivo,
                                                          const QString &login, const QString &password);

} // namespace companykey
