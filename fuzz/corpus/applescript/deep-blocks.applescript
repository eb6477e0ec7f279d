try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
try
return 1
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
end try
