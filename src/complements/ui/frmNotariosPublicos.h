/*
 * Holds one notary capture while it is edited, split between widgets and plain lists. The lists
 * are the data and the grids only show them, with matching row numbers. The two Personas members
 * let one set of methods serve sellers and buyers. captura() assembles everything into a value
 * that can be checked and staged.
 */
#pragma once

#include "complements/Notarios.h"
#include "complements/ui/FormaComplemento.h"

// The members are only pointers to these Qt classes, so the declarations are enough here.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace complements::ui {

// The notaries complement: properties, the operation, the notary and the sellers and buyers
// with their co-ownership rule. Aceptar checks it all and stages it.
class frmNotariosPublicos : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmNotariosPublicos(shell::Contexto &ctx, QWidget *parent = nullptr);
    CapturaNotarios captura() const;
    // Stays 0 until a staged capture is loaded or Aceptar succeeds.
    int folioTemp() const { return m_folioTemp; }

private:
    // One party's widgets together with its people and its co-ownership state. The pointers are
    // null until marcoPersonas fills them.
    struct Personas {
        // There is no default constructor, so each instance must state its party, which decides
        // names, texts and rules.
        explicit Personas(Parte p) : parte(p) {}
        Parte parte;
        QCheckBox *copropiedad = nullptr;
        QCheckBox *personaMoral = nullptr;
        QLineEdit *nombre = nullptr;
        QLineEdit *apellidoPat = nullptr;
        QLineEdit *apellidoMat = nullptr;
        QLineEdit *rfc = nullptr;
        QLineEdit *curp = nullptr;
        QLineEdit *porcentaje = nullptr;
        // May remain null, so it is tested before use.
        QLabel *etiquetaPorcentaje = nullptr;
        GridLista *grid = nullptr;
        ListaPersonas lista;
        int renglon = -1; // the row under modification
    };
    void carga() override;
    QWidget *paginaOperacion();
    QWidget *paginaPersonas();
    void marcoPersonas(QWidget *pagina, Personas &p);
    InmuebleCaptura inmueble() const;
    void cmdAgregaInmueble_Click();
    void cmdModificaInmueble_Click();
    void cmdEliminaInmueble_Click();
    void LimpiaInmueble();
    void agregaPersona(Personas &p);
    void modificaPersona(Personas &p);
    void eliminaPersona(Personas &p);
    void copropiedadCambiada(Personas &p);
    void limpiaPersona(Personas &p);
    void muestraInmuebles();
    void muestraPersonas(Personas &p);
    void cmdAceptar_Click();

    QTabWidget *SSTab1 = nullptr;
    QLineEdit *txtVersion = nullptr;
    QComboBox *txtTipoInmueble = nullptr;
    QLineEdit *txtCalle = nullptr;
    QLineEdit *txtNoExterior = nullptr;
    QLineEdit *txtNoInterior = nullptr;
    QLineEdit *txtColonia = nullptr;
    QLineEdit *txtLocalidad = nullptr;
    QLineEdit *txtReferencia = nullptr;
    QLineEdit *txtMunicipio = nullptr;
    QLineEdit *txtCodigoPostal = nullptr;
    QComboBox *txtEstado = nullptr;
    QComboBox *txtPais = nullptr;
    GridLista *MSFGInmuebles = nullptr;
    QLineEdit *txtNumInstNotarial = nullptr;
    QDateEdit *dtpFechaInsNotarial = nullptr;
    QLineEdit *tdbMontoOperacion = nullptr;
    QLineEdit *tdbSubtotal = nullptr;
    QLineEdit *tdbIVA = nullptr;
    QLineEdit *txtCURP = nullptr;
    QLineEdit *txtNumNotaria = nullptr;
    QComboBox *txtEntidadFederativa = nullptr;
    QLineEdit *txtAdscripcion = nullptr;
    // The handlers made in marcoPersonas hold references to these two objects, so they must live
    // as long as the form.
    Personas m_enajenantes{Parte::Enajenante};
    Personas m_adquirientes{Parte::Adquiriente};
    QList<InmuebleCaptura> m_inmuebles;
    // Index of the property under modification, or -1 when Agregar should append.
    int m_renglonInmueble = -1;
    int m_folioTemp = 0;
};

} // namespace complements::ui
