% Every argument error of torvak_s raises an Octave error with its German
% text and the identifier of its group, and Octave keeps running: the call
% after each failing one succeeds.
1;

function expect_error(nout, id, args, text)
  try
    switch nout
      case 0
        torvak_s(args{:});
      case 1
        a = torvak_s(args{:});
      case 2
        [a, b] = torvak_s(args{:});
      otherwise
        [a, b, c] = torvak_s(args{:});
    end
  catch err
    msg = err.message;
    % the host may put the function name in front of the text
    if ! (strcmp(msg, text) || strcmp(msg, ['torvak_s: ' text]))
      error('expected "%s"\n     got "%s"', text, msg);
    end
    if ! strcmp(err.identifier, ['torvak_s:' id])
      error('"%s": identifier %s, expected torvak_s:%s', text, err.identifier, id);
    end
    return;
  end
  error('no error raised, expected "%s"', text);
end

% A valid plane truss bar: node 1 fixed, node 2 free in x.
xy = [0 0; 2 0];  km = [1 2];  ep = 8;  kr = [1 1; 0 1];  mk = [0 0; 0.5 0];
ok = {1, xy, km, ep, kr, mk};
okc = {1, 2, 2, 2, 1, 1, 2, xy, km, ep, kr, mk};

mem = 'torvak_s: Nicht genuegend Speicher fuer FEM-Modell.';
% A plane frame member (type 20: three DOFs per node) for the row checks.
fxy = [0 0; 1 0];  fep = [1 100 0 0];  fkr = [1 1 1; 0 0 0];  m32 = ones(3, 2);

% outputs, identifier (after torvak_s:), inputs, message
cases = {
  1, 'nargout',   ok, 'Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.'
  1, 'nargout',   {'x'}, 'Mindesetens zwei Ausgabewerte werden von torvak_s erzeugt.'
  2, 'nargin',    {1, xy, km, ep}, 'Mindesetens 5 Eingabewerte werden von torvak_s erwartet.'
  2, 'nargin',    {1, 2, 2, 2, 1, 1, 2, xy, km, ep}, 'Nicht genuegend Eingabewerte fuer torvak_s.'
  2, 'size',      {1, xy, [km; km], ep, [kr; 0 0]}, 'Zeilenanzahl der Koinzidenzmatrix km und der Elementparametermatrix el muessen uebereinstimmen.'
  2, 'size',      {1, xy, km, ep, [kr; 0 0]}, 'Zeilenanzahl der Koordinatenmatrix xy und der Randbedingungsmatrixmatrix kr muessen uebereinstimmen.'
  2, 'noMemory',  {1, 2e9, 2, 2, 1, 1, 2e9, xy, km, ep, kr}, mem
  2, 'size',      {1, 2, 2, 2, 1, 1, 3, xy, km, ep, kr}, 'Anzahl der Elemente der Koordinatenmatrix xy ist nicht korrekt.'
  2, 'size',      {1, 2, 2, 2, 1, 2, 2, xy, km, [ep ep], kr}, 'Anzahl der Elemente der Koinzidenzmatrix km ist nicht korrekt.'
  2, 'size',      {1, 2, 2, 2, 1, 3, 2, xy, [1 2 1; 2 1 2], [8 8 8], kr}, 'Falsche Spaltenanzahl der Koinzidenzmatrix km.'
  2, 'size',      {1, 2, 2, 2, 2, 1, 2, xy, km, ep, kr}, 'Anzahl der Elemente der Elementparametermatrix ep ist nicht korrekt.'
  2, 'size',      {1, 2, 2, 2, 2, 3, 2, xy, [1 2; 1 2; 1 2], ones(2, 3), kr}, 'Falsche Spaltenanzahl der Elementparametermatrix ep.'
  2, 'size',      {1, xy, km, ep, kr, [0 0 0]}, 'Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt.'
  2, 'size',      {1, fxy, km, fep, fkr, m32}, 'Falsche Zeilenanzahl der Matrix der Knotenmassen mk.'
  2, 'size',      {1, 2, 2, 2, 1, 0, 0, zeros(0, 2), zeros(0, 2), zeros(0, 1), zeros(0, 2), zeros(0, 5)}, 'Falsche Spaltenanzahl der Matrix der Knotenmassen mk.'
  2, 'size',      {1, 2, 2, 2, 1, 1, 2, xy, km, ep, [1 1 0]}, 'Falsche Dimension der Randbedingungsmatrix kr.'
  2, 'size',      {1, 2, 2, 2, 1, 1, 2, xy, km, ep, zeros(2, 3)}, 'Falsche Dimension der Randbedingungsmatrix kr.'
  2, 'size',      {1, xy, km, ep, kr, mk, [0 0 0]}, 'Anzahl der Elemente der Federsteifigkeitsmatrix sc ist nicht korrekt.'
  2, 'size',      {1, fxy, km, fep, fkr, [], m32}, 'Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt.'
  2, 'size',      {1, fxy, km, fep, fkr, m32', m32}, 'Falsche Zeilenanzahl der Federsteifigkeitsmatrix sc.'
  2, 'size',      {1, 2, 2, 2, 1, 0, 0, zeros(0, 2), zeros(0, 2), zeros(0, 1), zeros(0, 2), zeros(0, 2), zeros(0, 5)}, 'Falsche Spaltenanzahl der Federsteifigkeitsmatrix sc.'
  2, 'notNumeric', {'a', xy, km, ep, kr}, 'Eingabewert 1 von torvak_s muss eine numerische Matrix sein.'
  2, 'notNumeric', {1, xy, {km}, ep, kr}, 'Eingabewert 3 von torvak_s muss eine numerische Matrix sein.'
  2, 'notNumeric', {1, xy, km, ep, kr, mk, struct('a', {1, 2})}, 'Eingabewert 7 von torvak_s muss eine numerische Matrix sein.'
  2, 'value',     {-1, xy, km, ep, kr}, 'Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.'
  2, 'value',     {NaN, xy, km, ep, kr}, 'Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.'
  2, 'value',     {[], xy, km, ep, kr}, 'Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.'
  2, 'value',     {3e9, xy, km, ep, kr}, 'Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.'
  2, 'value',     {1, 2, -2, 2, 1, 1, 2, xy, km, ep, kr}, 'Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen nichtnegative ganze Zahlen sein.'
  2, 'value',     {1, 2, 2, 2, 1, 1, Inf, xy, km, ep, kr}, 'Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen nichtnegative ganze Zahlen sein.'
  2, 'value',     {1, zeros(2, 1), [1 2], 8, zeros(2, 10)}, 'Mehr als 9 Freiheitsgrade je Knoten werden von torvak_s nicht unterstuetzt.'
  2, 'value',     {1, xy, [1 3], ep, kr}, 'Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen.'
  2, 'value',     {1, xy, [0 2], ep, kr}, 'Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen.'
  2, 'value',     {1, xy, [1 NaN], ep, kr}, 'Knotennummern der Koinzidenzmatrix km muessen zwischen 1 und nnode liegen.'
  % NaN or Inf anywhere in a value argument, named after its other checks
  2, 'value',     {[1 NaN], xy, km, ep, kr}, 'Anzahl der Eigenwerte neig muss eine nichtnegative ganze Zahl sein.'
  2, 'value',     {1, 2, 2, 2, 1, [1 Inf], 2, xy, km, ep, kr}, 'Modellgroessen ncoor, ndof, nenode, nepar, nelem und nnode muessen nichtnegative ganze Zahlen sein.'
  2, 'value',     {1, [0 0; NaN 0], km, ep, kr}, 'Werte der Koordinatenmatrix xy muessen endlich sein (kein NaN oder Inf).'
  2, 'value',     {1, [0 0; NaN 0], [1 3], ep, kr}, 'Werte der Koordinatenmatrix xy muessen endlich sein (kein NaN oder Inf).'
  2, 'value',     {1, xy, km, Inf, kr}, 'Werte der Elementparametermatrix ep muessen endlich sein (kein NaN oder Inf).'
  2, 'value',     {1, xy, km, ep, kr, [0 0; -Inf 0]}, 'Werte der Matrix der Knotenmassen mk muessen endlich sein (kein NaN oder Inf).'
  2, 'value',     {1, xy, km, ep, [1 1; NaN 1], mk}, 'Werte der Randbedingungsmatrix kr muessen endlich sein (kein NaN oder Inf).'
  2, 'value',     {1, xy, km, ep, kr, mk, [0 0; 0 Inf]}, 'Werte der Federsteifigkeitsmatrix sc muessen endlich sein (kein NaN oder Inf).'
  2, 'size',      {1, xy, km, ep, kr, [0 0 NaN]}, 'Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt.'
  % complex with an imaginary part that is not zero (NaN included)
  2, 'notNumeric', {complex(1, 1), xy, km, ep, kr}, 'Eingabewert 1 von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null).'
  2, 'notNumeric', {1, 2, 2, complex(2, -1), 1, 1, 2, xy, km, ep, kr}, 'Eingabewert 4 von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null).'
  2, 'notNumeric', {1, xy, km, complex(ep, NaN), kr}, 'Eingabewert 4 von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null).'
  2, 'notNumeric', {1, xy, km, ep, kr, mk, sparse(complex([0 0; 0 1], [0 0; 0 2]))}, 'Eingabewert 7 von torvak_s muss eine reelle Matrix sein (Imaginaerteil nicht null).'
  2, 'options',   {1, xy, km, ep, kr, mk, struct('bogus', 1)}, 'Unbekannte Option bogus fuer torvak_s.'
  2, 'options',   {1, xy, km, ep, kr, struct('tol', 0)}, 'Option tol von torvak_s hat einen ungueltigen Wert.'
  % a sparse input too large to convert still gets the message of its shape
  2, 'size',      {1, sparse(1e6, 1e6), km, ep, kr}, 'Zeilenanzahl der Koordinatenmatrix xy und der Randbedingungsmatrixmatrix kr muessen uebereinstimmen.'
  2, 'size',      {1, xy, km, ep, kr, sparse(1e6, 1e6)}, 'Anzahl der Elemente der Matrix der Knotenmassen mk ist nicht korrekt.'
};

% Each failing call is repeated: a failure must leave nothing behind that
% changes the next call.
for round = 1:3
  for i = 1:rows(cases)
    if ! isempty(cases{i, 4})
      expect_error(cases{i, :});
    end
  end
end

% A failing call releases the model store it had filled: a large model
% refused at its last check, many times over, leaves the resident size flat
% (each leaked store would hold about 8 MB).
function kb = resident_kb()
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end
big = 1e5;
bigargs = {1, zeros(big, 2), km, ep, zeros(big, 2), zeros(big, 2), [0 0 0]};
sctext = 'Anzahl der Elemente der Federsteifigkeitsmatrix sc ist nicht korrekt.';
for i = 1:5
  expect_error(2, 'size', bigargs, sctext);
end
before = resident_kb();
for i = 1:200
  expect_error(2, 'size', bigargs, sctext);
end
grown = resident_kb() - before;
if grown > 100000
  error('resident size grew by %d kB over 200 failing calls', grown);
end

% After all those errors the module still answers a valid call.
[n, w] = torvak_s(ok{:});
assert(n, 1);
assert(w, sqrt(8 / (2 * 0.5)), 1e-12);
[n2, w2] = torvak_s(okc{:});
assert(isequal([n w], [n2 w2]));

% Other numeric classes, logical and sparse inputs are read as their values.
[n3, w3] = torvak_s(int32(1), xy, int8(km), single(ep), logical(kr), sparse(mk));
assert(n3, 1);
assert(isequal(w3, w));   % 8 is exact in single precision: the same bits
printf('argument errors: all messages produced\n');
