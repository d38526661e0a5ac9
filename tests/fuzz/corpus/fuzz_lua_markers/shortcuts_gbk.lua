-- 测试用的下载文件
print("hello")
--F03=测试SWD接口,test_swd()
--F11=只有注释
function test_swd() end
